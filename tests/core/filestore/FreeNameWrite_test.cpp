/*
 * Tests writeFileUnderFreeName, which writes bytes under a name not yet taken in a folder and
 * answers either the name used or an error. One test races four writers saving 25 times each under
 * the same name, then checks that each save landed under its own name with its own contents, that
 * the file already there is untouched and that nothing extra is left. The other checks that a
 * failed write leaves the folder empty.
 */
#include "core/filestore/FreeNameWrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/TempHome.h"

namespace corvanella {
namespace {

namespace fs = std::filesystem;

// Views the string's bytes without copying; the string must outlive the span, which holds here
// because the temporary passed in lives to the end of the call's full expression.
std::span<const unsigned char> bytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(FreeNameWrite, WritersRacingForOneNameNeverReplaceAFile) {
    const test::TempHome home;
    const std::string folder = home.documents().string();
    home.writeFile("Documents/image.jpeg", "the person's own");
    constexpr int kWriters = 4;
    constexpr int kSaves = 25;
    const auto contents = [](int writer, int save) {
        return "image " + std::to_string(writer) + "-" + std::to_string(save);
    };
    // What each save answered: the name written, or its failure.
    std::vector<std::vector<std::string>> answers(kWriters);
    {
        // The latch holds every writer until all four have arrived, so their saves start together
        // and contend for the same names.
        std::latch start(kWriters);
        // Each jthread joins when this block closes, so answers is complete before it is read.
        std::vector<std::jthread> writers;
        for (int writer = 0; writer < kWriters; ++writer)
            writers.emplace_back([&, writer] {
                start.arrive_and_wait();
                for (int save = 0; save < kSaves; ++save) {
                    const auto saved = writeFileUnderFreeName(folder, "image.jpeg",
                                                              bytesOf(contents(writer, save)));
                    // A failure is recorded as text starting with "failed: ", which then fails the
                    // contents check below.
                    const auto* name = std::get_if<std::string>(&saved);
                    answers[writer].push_back(
                        name ? *name
                             : "failed: " +
                                   std::get<platform::fnd::Error>(saved).localizedDescription);
                }
            });
    }
    std::set<std::string> names;
    for (int writer = 0; writer < kWriters; ++writer)
        for (int save = 0; save < kSaves; ++save) {
            const std::string& name = answers[writer][save];
            names.insert(name);
            EXPECT_EQ(test::TempHome::readFile(home.documents() / name), contents(writer, save))
                << name;
        }
    // 100 distinct names, none of them image.jpeg, mean no save reused a name or replaced the file
    // already there.
    EXPECT_EQ(names.size(), std::size_t(kWriters * kSaves));
    EXPECT_EQ(names.count("image.jpeg"), 0u);
    EXPECT_EQ(test::TempHome::readFile(home.documents() / "image.jpeg"), "the person's own");
    // Nothing else is left there: no temporary, no extra file.
    const auto files = std::distance(fs::directory_iterator(home.documents()), {});
    // 100 saves plus the original file.
    EXPECT_EQ(files, kWriters * kSaves + 1);
}

TEST(FreeNameWrite, AFailedWriteLeavesNothing) {
    const test::TempHome home;
    const auto saved =
        writeFileUnderFreeName((home.documents() / "missing").string(), "a.jpg", bytesOf("bytes"));
    ASSERT_TRUE(std::holds_alternative<platform::fnd::Error>(saved));
    // A missing folder answers ENOENT.
    EXPECT_EQ(std::get<platform::fnd::Error>(saved).code, ENOENT);
    EXPECT_TRUE(fs::is_empty(home.documents()));
}

}  // namespace
}  // namespace corvanella
