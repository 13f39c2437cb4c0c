#pragma once
// The engine shows no PDF: a PDF the program lets a page show becomes a document of its own, its
// title (else `fallbackTitle`) and each page's text under "Page N of M", so that it reads as the
// platform's viewer would show it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::web {

// The HTML of the PDF in `bytes`; none when they are no PDF that opens without a password.
std::optional<std::string> htmlOfPDF(const std::vector<std::uint8_t>& bytes,
                                     const std::string& fallbackTitle);

}  // namespace platform::web
