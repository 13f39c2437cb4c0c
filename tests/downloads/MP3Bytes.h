#pragma once
// A small MP3 file for tests: an optional ID3v2.3 tag with a title frame, then silent MPEG-1
// Layer III frames (128 kbit/s, 44.1 kHz).

#include <cstdint>
#include <string>

namespace corvanella::test {

inline std::string mp3Bytes(const std::string& title, int frames = 20) {
    std::string tag;
    if (!title.empty()) {
        std::string frame = "TIT2";
        const std::uint32_t size = static_cast<std::uint32_t>(title.size() + 1);
        for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>(size >> shift);
        frame += std::string("\0\0\0", 3);  // flags, then text encoding 0 (Latin-1)
        frame += title;
        const auto tagSize = static_cast<std::uint32_t>(frame.size());
        tag = std::string("ID3\3\0\0", 6);
        for (int shift = 21; shift >= 0; shift -= 7)
            tag += static_cast<char>((tagSize >> shift) & 0x7f);
        tag += frame;
    }
    std::string audio;
    for (int i = 0; i < frames; ++i) {
        audio += std::string("\xff\xfb\x90\x64", 4);
        audio += std::string(417 - 4, '\0');
    }
    return tag + audio;
}

}  // namespace corvanella::test
