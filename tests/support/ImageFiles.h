#pragma once
// Pictures made by another tool, as other programs write them: ffmpeg draws a red picture of
// the given size in the format its file extension names (gif, bmp, tif, webp, png, jpg).

#include <stdlib.h>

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

}  // namespace corvanella::test
