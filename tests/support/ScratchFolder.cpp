/*
 * Makes the folder with mkdtemp, which replaces the XXXXXX in place and creates a uniquely named
 * folder; destruction removes it recursively and ignores errors.
 */
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <stdexcept>

namespace corvanella::test {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scratch-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace corvanella::test
