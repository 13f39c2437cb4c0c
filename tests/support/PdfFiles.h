#pragma once
// PDF files written the way a simple producer writes them: a catalog, a page tree, one font
// (Helvetica) and a page per entry whose lines are drawn top down, a cross-reference table
// with the true offsets. A page may be preceded by a stream of padding that nothing refers
// to, written as a hole in the file, to make a large file that costs no disk.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvanella::test {

struct PdfPage {
    std::vector<std::string> lines;
};

namespace pdf_detail {

inline std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

inline std::string offset(std::uint64_t at) {
    std::string digits = std::to_string(at);
    return std::string(10 - digits.size(), '0') + digits;
}

}  // namespace pdf_detail

// Writes the PDF to `path`; `paddingBytes` of an unused stream lie before the pages.
inline void writePdfFile(const std::filesystem::path& path, const std::vector<PdfPage>& pages,
                         std::uint64_t paddingBytes = 0) {
    using namespace pdf_detail;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint64_t> offsets;
    std::uint64_t at = 0;
    const auto put = [&](const std::string& text) {
        out << text;
        at += text.size();
    };
    const auto object = [&](const std::string& body) {
        offsets.push_back(at);
        put(std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
    };
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    const std::size_t firstPage = 5;  // after catalog, tree, font and padding
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(firstPage + 2 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    offsets.push_back(at);
    put("4 0 obj\n<< /Length " + std::to_string(paddingBytes) + " >>\nstream\n");
    out.flush();
    out.seekp(std::streamoff(paddingBytes), std::ios::cur);
    at += paddingBytes;
    put("\nendstream\nendobj\n");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::string content = "BT /F1 12 Tf 14 TL 72 760 Td\n";
        for (const auto& line : pages[i].lines) content += "(" + escaped(line) + ") Tj T*\n";
        content += "ET";
        object(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
            "/F1 3 0 R >> >> /Contents " +
            std::to_string(firstPage + 2 * i + 1) + " 0 R >>");
        object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
               "\nendstream");
    }
    const std::uint64_t table = at;
    put("xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (const auto o : offsets) put(offset(o) + " 00000 n \n");
    put("trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        std::to_string(table) + "\n%%EOF\n");
}

}  // namespace corvanella::test
