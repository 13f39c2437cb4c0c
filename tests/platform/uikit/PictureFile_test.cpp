// Pictures read from files that come from outside: made no larger than asked for, and a file
// larger than any picture can be refused without being read.
#include "platform/uikit/PictureFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/uikit/Image.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScratchFolder.h"

namespace platform::ui {
namespace {

namespace test = corvanella::test;

class PictureFile : public ::testing::Test {
  protected:
    std::string file(const std::string& name, const std::string& bytes) const {
        const auto path = scratch.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    test::ScratchFolder scratch;
};

TEST_F(PictureFile, APictureIsReadAsStoredOrNoLargerThanAsked) {
    for (const char* kind : {"jpg", "png"}) {
        const std::string bytes = test::imageMadeByFFmpeg(kind, 7000, 7000);
        ASSERT_FALSE(bytes.empty()) << kind;
        const std::string path = file(std::string("large.") + kind, bytes);
        const auto whole = readPictureFile(path);
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Image>>(whole)) << kind;
        EXPECT_EQ(std::get<std::shared_ptr<Image>>(whole)->size(), (Size{7000, 7000}));
        const auto fitted = readPictureFittingSize(path, {640, 960});
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Image>>(fitted)) << kind;
        EXPECT_EQ(std::get<std::shared_ptr<Image>>(fitted)->size(), (Size{640, 640})) << kind;
    }
    const std::string small = test::imageMadeByFFmpeg("png", 20, 10);
    const auto read = readPictureFittingSize(file("small.png", small), {640, 960});
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Image>>(read));
    EXPECT_EQ(std::get<std::shared_ptr<Image>>(read)->size(), (Size{20, 10}));
}

// Files named like pictures but larger than any picture can be: refused for their size, which
// a read would not have told (their bytes hold no picture); what holds no picture is unreadable.
TEST_F(PictureFile, AFileLargerThanAnyPictureIsRefusedUnread) {
    for (const std::uint64_t size :
         {kLargestPictureFileBytes + 1, std::uint64_t(512) << 20, std::uint64_t(1) << 30}) {
        const auto path = scratch.path() / "huge.jpg";
        test::writeHugePictureFile(path, size);
        EXPECT_EQ(readPictureFile(path.string()), PictureRead(PictureRefusal::TooLarge)) << size;
        EXPECT_EQ(readPictureFittingSize(path.string(), {100, 100}),
                  PictureRead(PictureRefusal::TooLarge));
        EXPECT_EQ(Image::imageWithContentsOfFile(path.string()), nullptr);
    }
    EXPECT_EQ(readPictureFile(file("notes.png", "no picture")),
              PictureRead(PictureRefusal::Unreadable));
    EXPECT_EQ(readPictureFile((scratch.path() / "missing.png").string()),
              PictureRead(PictureRefusal::Unreadable));
    EXPECT_EQ(pictureRefusalMessage(PictureRefusal::TooLarge),
              "This file is too large to be a picture.");
}

}  // namespace
}  // namespace platform::ui
