#pragma once
// Pictures made by another tool, as other programs write them: ffmpeg draws a red picture of
// the given size in the format its file extension names (gif, bmp, tif, webp, png, jpg). And a
// file far larger than any picture, named like one.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ExternalProgram.h"

namespace corvanella::test {

// The file's bytes; empty when ffmpeg could not make it.
inline std::string imageMadeByFFmpeg(const std::string& extension, int width, int height) {
    std::string folder = (std::filesystem::temp_directory_path() / "corvanella-image-XXXXXX");
    if (!::mkdtemp(folder.data())) return {};
    const std::string name = "picture." + extension;
    runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                "color=c=red:s=" + std::to_string(width) + "x" + std::to_string(height),
                "-frames:v", "1", "-y", name},
               "", folder, 30);
    std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return bytes;
}

// A file of `bytes` bytes (parents made) that begins as a JPEG does and is otherwise a hole: it
// takes no room on the disk.
inline void writeHugePictureFile(const std::filesystem::path& path, std::uint64_t bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string("\xFF\xD8\xFF\xE0", 4);
    EXPECT_EQ(::truncate(path.c_str(), off_t(bytes)), 0) << path;
}

}  // namespace corvanella::test
