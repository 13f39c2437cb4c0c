/*
 * Tests FileManager's mappings from file extensions to type codes, from type codes to MIME types
 * and icon images, and from extensions to listing-page icon file names. Each table pins the values
 * FileManager returns today for a spread of ordinary, mixed-case, unknown and edge inputs.
 */
#include <gtest/gtest.h>

#include "core/filestore/FileManager.h"
#include "platform/uikit/Image.h"

namespace corvanella {
namespace {

TEST(FileTypes, ExtensionsGiveTheirCodeWholeAndWithoutCase) {
    // Matching ignores case but needs the whole extension: mp is not mp3 and falls to 33, as do
    // the empty extension, tiff and jpe, while JPEG gets 4.
    const std::pair<const char*, int> cases[] = {
        {"mp3", 7},  {"MP3", 7},   {"Mp3", 7},        {"m4r", 34},   {"tiff", 33},  {"jpe", 33},
        {"", 33},    {"gif", 1},   {"webarchive", 2}, {"htm", 3},    {"JPEG", 4},   {"xlsx", 5},
        {"caf", 19}, {"docx", 22}, {"zip", 23},       {"aplst", 31}, {"vplst", 32}, {"mp", 33},
    };
    for (const auto& [extension, code] : cases)
        EXPECT_EQ(FileManager::getFileTypeForExtension(extension), code) << extension;
}

TEST(FileTypes, MimeTypeByCode) {
    // Only some codes have a MIME type: -1, 99 and several known codes give an empty string, and
    // 34 shares audio/mpeg with 7.
    const std::pair<int, const char*> cases[] = {
        {-1, ""},          {1, ""},
        {31, ""},          {33, ""},
        {99, ""},          {13, "video/x-m4v"},
        {7, "audio/mpeg"}, {34, "audio/mpeg"},
        {4, "image/jpg"},
    };
    for (const auto& [code, mime] : cases) {
        FileItem item;
        item.setType(code);
        EXPECT_EQ(FileManager::getMIMETypeForFileItem(item), mime) << code;
    }
}

TEST(FileTypes, ListingPageIcons) {
    // htm has its own icon but html does not; folders and the up-one-level entry are looked up by
    // the names folder and ...
    const std::pair<const char*, const char*> cases[] = {
        {"folder", "GenericFolderIcon_32.ico"},
        {"..", "Folder_Up_one_level.ico"},
        {"m4r", "M4R_Icon.ico"},
        {"html", "GenericDocumentIcon_32.ico"},
        {"htm", "html_32.ico"},
        {"xyz", "GenericDocumentIcon_32.ico"},
        {"exe", "GenericDocumentIcon_32.ico"},
        {"m4a", "M4A Icon.ico"},
    };
    for (const auto& [extension, icon] : cases)
        EXPECT_EQ(FileManager::getIconFileNameForExtension(extension), icon) << extension;
}

TEST(FileTypes, IconImagesComeFromTheResources) {
    const auto& icons = FileManager::sharedInstance();
    // Every code from -1 to 35 has an image; -1 gets the generic file image.
    for (int code = -1; code <= 35; ++code)
        EXPECT_NE(icons.getIconImageForFileType(code), nullptr) << code;
    EXPECT_EQ(icons.getIconImageForFileType(-1), icons.genericFileImage());
    EXPECT_EQ(icons.getIconImageForFileType(34), icons.m4rFileImage());
    EXPECT_NE(icons.m4rFileImage(), icons.genericFileImage());
    // Extension lookup ignores case here too: JPG gives the image icon.
    EXPECT_EQ(icons.getIconImageForExtension("JPG"), icons.imageFileImage());
    EXPECT_EQ(icons.getIconImageForFileType(26), icons.appFileImage());
    EXPECT_NE(icons.folderImage(), nullptr);
    EXPECT_NE(icons.folderUpOneLevelImage(), nullptr);
}

}  // namespace
}  // namespace corvanella
