#pragma once
// Path arithmetic shared by the two record kinds.

#include <string>
#include <string_view>

namespace corvanella::recordpaths {

// The folder path without its last component; "" when it has fewer than two.
std::string parentOf(std::string_view folderPath);

}  // namespace corvanella::recordpaths
