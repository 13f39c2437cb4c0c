#pragma once
// Plants what a crash of the server leaves: an item marked as one of its own temporaries.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/net/DocumentRoot.h"

namespace corvanella::test {

inline void markAsServerTemporary(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    EXPECT_TRUE(platform::net::DocumentRoot::markTemporary(fd, true));
    ::close(fd);
}

}  // namespace corvanella::test
