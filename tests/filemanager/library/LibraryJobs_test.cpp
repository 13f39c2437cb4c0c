// The jobs that reach the device's libraries: the music import (songs copied once each under
// safe free names, their tags written, a failed tag write kept as copied and reported), the
// photo import, album art (scaled, and a picture too large to decode refused) and add to Photos.
#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tpropertymap.h>

#include <array>
#include <set>

#include "platform/services/MusicLibrary.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "tests/filemanager/FileJobsFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/media/AudioFiles.h"

namespace corvanella {
namespace {

namespace fs = std::filesystem;
namespace svc = platform::services;
namespace ui = platform::ui;
using Bytes = std::vector<std::uint8_t>;

// Title, artist and first attached picture read back from an MP3, each empty where absent.
struct ReadTags {
    std::string title, artist;
    Bytes picture;
};

// An unreadable file gives every field empty. to8Bit(true) yields UTF-8, so titles compare with
// the strings the tests wrote. Only the first APIC frame of the ID3v2 tag is taken, and only if it
// casts to an attached picture frame.
ReadTags readTags(const fs::path& path) {
    TagLib::MPEG::File file(path.c_str());
    ReadTags read;
    if (!file.isValid()) return read;
    const auto properties = file.properties();
    if (properties.contains("TITLE")) read.title = properties["TITLE"].front().to8Bit(true);
    if (properties.contains("ARTIST")) read.artist = properties["ARTIST"].front().to8Bit(true);
    if (file.hasID3v2Tag()) {
        const auto frames = file.ID3v2Tag()->frameListMap()["APIC"];
        if (!frames.isEmpty())
            if (const auto* apic =
                    dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front())) {
                const auto data = apic->picture();
                read.picture.assign(data.begin(), data.end());
            }
    }
    return read;
}

// Draws the small fixture PNG into a canvas of the given size and encodes the result, giving a
// picture of exactly those dimensions.
Bytes pngOfSize(double width, double height) {
    const auto small = ui::Image::imageWithData(test::smallPNG());
    return ui::imageByDrawingImageInContextOfSize(*small, {width, height})->data();
}

// Appends one PNG chunk: a big-endian length of the data alone, the four type letters, the data,
// then a CRC-32 over type and data but not the length. For IEND this adds 00 00 00 00, "IEND" and
// the CRC of those four letters.
void putChunk(Bytes& png, const char* type, const Bytes& data) {
    const auto be32 = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(std::uint8_t(value >> shift));
    };
    be32(std::uint32_t(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(std::uint32_t(::crc32(0, png.data() + start, uInt(png.size() - start))));
}

// A few bytes of PNG that claim 20,000 × 20,000 pixels.
Bytes pngClaimingHugeSize() {
    // The fixed eight-byte PNG signature.
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The first eight data bytes are width and height, big-endian; they carry the claimed size
    // while the whole file stays a few dozen bytes.
    putChunk(png, "IHDR", {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 8, 2, 0, 0, 0});
    putChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    putChunk(png, "IEND", {});
    return png;
}

std::string fileText(const fs::path& path) {
    return test::TempHome::readFile(path);
}

class LibraryJobs : public test::FileJobsTest {
  protected:
    // The music library folder and saved photos are cleared before and after each test, so one
    // test's songs and photos never show up in another's listings.
    void SetUp() override {
        FileJobsTest::SetUp();
        fs::remove_all(svc::MusicLibrary::libraryFolderPath());
        svc::PhotoLibrary::removeAllSavedPhotos();
    }
    void TearDown() override {
        FileJobsTest::TearDown();
        fs::remove_all(svc::MusicLibrary::libraryFolderPath());
        svc::PhotoLibrary::removeAllSavedPhotos();
    }

    // Writes an MP3 with the given title and artist into the device's music library folder,
    // creating its parents. EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a
    // function that returns a value.
    static fs::path librarySong(const std::string& name, const std::string& title,
                                const std::string& artist) {
        const fs::path path = fs::path(svc::MusicLibrary::libraryFolderPath()) / name;
        fs::create_directories(path.parent_path());
        auto shape = test::audioShape(test::AudioFileKind::Mp3Cbr, 1);
        shape.title = title;
        shape.artist = artist;
        EXPECT_TRUE(test::writeAudioFile(path, shape));
        return path;
    }
    // imported("") is the import folder itself.
    static fs::path imported(const std::string& name) {
        return documents() / FileUtilsManager::kImportedMusicFolder / name;
    }
    static void savePhoto(const Bytes& png) {
        svc::PhotoLibrary::saveImage(ui::Image::imageWithData(png), {});
    }
};

TEST_F(LibraryJobs, MusicImportCopiesEachSongOnceUnderAFreeSafeNameAndWritesItsTags) {
    const fs::path first = librarySong("a.mp3", "AC/DC. Live", "Ana");
    // Only the first song gets lyrics and artwork, and the artwork check later relies on that.
    ASSERT_TRUE(test::addMP3LyricsAndArtwork(first, "words", test::smallPNG()));
    // Same title, other artist, so both copies want the same name.
    librarySong("b.mp3", "AC/DC. Live", "Bo");
    fs::create_directories(imported(""));
    // A person's file already holds the safe name; it must stay untouched while the import takes
    // the next free names.
    std::ofstream(imported("AC_DC- Live.mp3")) << "a person's own file";

    const auto songs = svc::MusicLibrary::items();
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_FALSE(svc::MusicLibrary::artwork(songs[0]).empty());
    // songs[0] is listed twice but copied once, so three requests give two new files.
    manager().importMediaFromIPodLibrary({songs[0], songs[1], songs[0]});
    ASSERT_TRUE(waitForJobs());

    // In the file name the title's "/" becomes "_" and "." becomes "-"; the two copies take " (1)"
    // and " (2)".
    EXPECT_EQ(tree(imported("")),
              (std::vector<std::string>{"AC_DC- Live (1).mp3", "AC_DC- Live (2).mp3",
                                        "AC_DC- Live.mp3"}));
    EXPECT_EQ(fileText(imported("AC_DC- Live.mp3")), "a person's own file");
    const auto one = readTags(imported("AC_DC- Live (1).mp3"));
    const auto two = readTags(imported("AC_DC- Live (2).mp3"));
    EXPECT_EQ(one.title, "AC/DC. Live");
    EXPECT_EQ(std::set<std::string>({one.artist, two.artist}),
              (std::set<std::string>{"Ana", "Bo"}));
    // Which copy got " (1)" is not fixed, so the artwork is looked for on the copy whose artist is
    // Ana.
    const auto& withArt = one.artist == "Ana" ? one : two;
    ASSERT_GE(withArt.picture.size(), 2u);
    // 0xFF 0xD8 opens every JPEG, although the artwork given was a PNG.
    EXPECT_EQ(withArt.picture[0], 0xFF);  // written as JPEG
    EXPECT_EQ(withArt.picture[1], 0xD8);
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_EQ(refreshed, std::vector<std::string>{""});
    EXPECT_FALSE(manager().iPodMediaImportInProgress());
}

// Whatever the library's file says of the song, its copy says too.
TEST_F(LibraryJobs, TheImportedCopyKeepsEveryTagOfTheLibrarysFile) {
    const fs::path source = librarySong("a.mp3", "Song", "Ana");
    const std::vector<std::pair<std::string, std::string>> tags{
        {"ALBUM", "Blue Hours"}, {"ALBUMARTIST", "The Band"},
        {"DATE", "1999"},        {"TRACKNUMBER", "7"},
        {"GENRE", "Jazz"},       {"COMPOSER", "Cleo"},
        {"TITLE", "Song"},       {"ARTIST", "Ana"}};
    {
        // The file is saved and closed at the end of this block, before the import reads it.
        TagLib::MPEG::File file(source.c_str());
        auto properties = file.properties();
        for (const auto& [key, value] : tags)
            properties.replace(key,
                               TagLib::StringList(TagLib::String(value, TagLib::String::UTF8)));
        file.setProperties(properties);
        ASSERT_TRUE(file.save());
    }
    manager().importMediaFromIPodLibrary(svc::MusicLibrary::items());
    ASSERT_TRUE(waitForJobs());

    // The title "Song" names the copy.
    TagLib::MPEG::File copy(imported("Song.mp3").c_str());
    ASSERT_TRUE(copy.isValid());
    const auto properties = copy.properties();
    for (const auto& [key, value] : tags) {
        ASSERT_TRUE(properties.contains(key)) << key;
        EXPECT_EQ(properties[key].front().to8Bit(true), value) << key;
    }
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(LibraryJobs, ASongWhoseTagsCannotBeWrittenStaysAsCopiedAndIsReported) {
    const fs::path source = librarySong("a.mp3", "Song", "Ana");
    const std::string bytes = fileText(source);
    const auto songs = svc::MusicLibrary::items();
    {
        // Room for the copy, none for the copy with a new tag in front.
        test::ScopedFileSizeLimit limit(bytes.size() + 16);
        // The limit lasts only while the import runs and ends with this block, before the checks
        // read any file.
        manager().importMediaFromIPodLibrary(songs);
        ASSERT_TRUE(waitForJobs());
    }
    // The copy is byte for byte the library's file, with no half-written tag.
    EXPECT_EQ(fileText(imported("Song.mp3")), bytes);
    const auto texts = alertTexts();
    // One alert gives the error; the other names the song.
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind("Error / An error occurred:", 0), 0u) << texts[0];
    EXPECT_NE(texts[1].find("Song.mp3"), std::string::npos) << texts[1];
}

TEST_F(LibraryJobs, PhotoImportCopiesUnderFreeSafeNamesAndNeverReplaces) {
    savePhoto(test::smallPNG());
    savePhoto(pngOfSize(20, 10));
    // Runs the fixture's clock for 0.1 so both saves are among the assets listed next.
    time.runFor(0.1);
    const auto assets = svc::PhotoLibrary::assets();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].fileName, "IMG_0001.PNG");
    const fs::path folder = documents() / FileUtilsManager::kImportedPhotosFolder;
    fs::create_directories(folder);
    // A file already named IMG_0001.PNG, which the import must keep.
    std::ofstream(folder / "IMG_0001.PNG") << "kept";

    // A name taken by the kept file, a name that climbs out of the folder, and no name at all. The
    // first lands as "IMG_0001 (1).PNG", the second only as "evil.PNG" inside the folder, and the
    // nameless one is not copied, with no alert.
    manager().importPhotosFromPhotosLibrary(
        {{"IMG_0001.PNG", std::make_shared<svc::PhotoAsset>(assets[0])},
         {"../../../evil.PNG", std::make_shared<svc::PhotoAsset>(assets[1])},
         {std::nullopt, std::make_shared<svc::PhotoAsset>(assets[1])}});
    ASSERT_TRUE(waitForJobs());
    EXPECT_EQ(
        tree(documents()),
        (std::vector<std::string>{" Imported Photos/", " Imported Photos/IMG_0001 (1).PNG",
                                  " Imported Photos/IMG_0001.PNG", " Imported Photos/evil.PNG"}));
    EXPECT_EQ(fileText(folder / "IMG_0001.PNG"), "kept");
    EXPECT_EQ(fileText(folder / "IMG_0001 (1).PNG"), fileText(assets[0].path));
    EXPECT_EQ(fileText(folder / "evil.PNG"), fileText(assets[1].path));
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(LibraryJobs, APhotoWithoutAnExtensionIsImportedUnderItsName) {
    savePhoto(test::smallPNG());
    time.runFor(0.1);
    const Bytes png = test::smallPNG();
    // A file with no extension placed straight into the album folder, beside the saved photo.
    std::ofstream(fs::path(svc::PhotoLibrary::albumFolderPath()) / "scan", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::vector<PhotoPickerEntry> entries;
    // photoPickerEntryForAsset gives nothing for an asset it cannot pick; both here are kept.
    for (const auto& asset : svc::PhotoLibrary::assets())
        if (auto entry = photoPickerEntryForAsset(asset)) entries.push_back(std::move(*entry));
    ASSERT_EQ(entries.size(), 2u);
    manager().importPhotosFromPhotosLibrary(entries);
    ASSERT_TRUE(waitForJobs());
    EXPECT_EQ(tree(documents()),
              (std::vector<std::string>{" Imported Photos/", " Imported Photos/IMG_0001.PNG",
                                        " Imported Photos/scan"}));
    EXPECT_EQ(fileText(documents() / " Imported Photos/scan"), std::string(png.begin(), png.end()));
}

// A copy that could not be read or written whole is not left behind, and the job says so.
TEST_F(LibraryJobs, APhotoCopyThatFailsPartWayLeavesNothingAndIsReported) {
    const std::string large = test::randomBytes(3 << 20, 7);  // several reads and writes
    const fs::path album(svc::PhotoLibrary::albumFolderPath());
    // A folder named like a photo, which the listing does not count as an asset.
    fs::create_directories(album / "folder.PNG");
    std::ofstream(album / "big.PNG", std::ios::binary) << large;
    savePhoto(test::smallPNG());
    time.runFor(0.1);
    const auto assets = svc::PhotoLibrary::assets();
    ASSERT_EQ(assets.size(), 2u);  // the folder is no photo of the album
    const auto& small = assets[0];
    const auto& big = assets[1];
    ASSERT_EQ(big.fileName, "big.PNG");
    // A copy of the small asset with its path on that folder, so its name and type stay valid
    // while every read fails.
    auto unreadable = small;
    unreadable.path = (album / "folder.PNG").string();  // every read of it fails
    {
        // (1 << 20) + 4096 is 1,052,672 bytes.
        test::ScopedFileSizeLimit limit((1 << 20) + 4096);  // the large one's second write fails
        manager().importPhotosFromPhotosLibrary(
            {{"big.PNG", std::make_shared<svc::PhotoAsset>(big)},
             {"unreadable.PNG", std::make_shared<svc::PhotoAsset>(unreadable)},
             {"small.PNG", std::make_shared<svc::PhotoAsset>(small)}});
        ASSERT_TRUE(waitForJobs());
    }
    // Neither the half-written big.PNG nor anything for unreadable.PNG remains, yet small.PNG,
    // listed after both, is still copied.
    EXPECT_EQ(tree(documents()),
              (std::vector<std::string>{" Imported Photos/", " Imported Photos/small.PNG"}));
    const auto texts = alertTexts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    const std::string& told = texts[0];
    EXPECT_EQ(told.rfind("Importing Photos Error / These items failed:\n", 0), 0u) << told;
    // Each failure starts a new line with its name and the text of its error.
    EXPECT_NE(told.find("\nbig.PNG: File too large"), std::string::npos) << told;
    EXPECT_NE(told.find("\nunreadable.PNG: "), std::string::npos) << told;
    // A photo that was copied is not listed.
    EXPECT_EQ(told.find("small.PNG"), std::string::npos) << told;
}

TEST_F(LibraryJobs, ACancelledPhotoImportEndsAfterThePhotoInHand) {
    // Widths 10, 11 and 12 give three different pictures, saved as IMG_0001 to IMG_0003.
    for (int i = 0; i < 3; ++i) savePhoto(pngOfSize(10 + i, 10));
    time.runFor(0.1);
    std::vector<PhotoPickerEntry> entries;
    for (const auto& asset : svc::PhotoLibrary::assets())
        entries.push_back(*photoPickerEntryForAsset(asset));
    manager().importPhotosFromPhotosLibrary(entries);
    // Cancels while IMG_0002.PNG is being copied: that photo is still finished, and IMG_0003 is
    // never begun.
    ASSERT_TRUE(cancelAt("IMG_0002.PNG"));
    ASSERT_TRUE(waitForJobs());
    EXPECT_EQ(tree(documents()),
              (std::vector<std::string>{" Imported Photos/", " Imported Photos/IMG_0001.PNG",
                                        " Imported Photos/IMG_0002.PNG"}));
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / Operation cancelled by user"});
    EXPECT_EQ(refreshed, std::vector<std::string>{""});
}

TEST_F(LibraryJobs, ACancelledMusicImportStopsAtTheSongInHand) {
    librarySong("a.mp3", "One", "Ana");
    librarySong("b.mp3", "Two", "Ana");
    librarySong("c.mp3", "Three", "Ana");
    auto songs = svc::MusicLibrary::items();
    ASSERT_EQ(songs.size(), 3u);
    manager().importMediaFromIPodLibrary({songs[0], songs[1], songs[2]});
    // Cancels while the song titled "Two" is in hand.
    ASSERT_TRUE(cancelAt("Two"));
    ASSERT_TRUE(waitForJobs());
    const auto files = tree(imported(""));
    // The song in hand is either whole or not there; none after it is begun.
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0], "One.mp3");
    // Three.mp3 never appears.
    for (const auto& name : files) EXPECT_TRUE(name == "One.mp3" || name == "Two.mp3") << name;
    // If Two.mp3 is there, its tags were written too.
    if (files.size() == 2) EXPECT_EQ(readTags(imported("Two.mp3")).title, "Two");
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / Operation cancelled by user"});
    EXPECT_FALSE(manager().iPodMediaImportInProgress());
}

// Items of another library: the picker names one whose representation gives no name after
// its URL, and leaves out one without a type or without a representation.
TEST_F(LibraryJobs, APickedItemWithoutAFileNameIsNamedByItsURL) {
    savePhoto(test::smallPNG());
    time.runFor(0.1);
    const auto album = svc::PhotoLibrary::assets();
    ASSERT_EQ(album.size(), 1u);
    auto unnamed = album[0];
    unnamed.fileName.reset();
    // The id and ext query parameters give the name "5F2A-01.PNG".
    unnamed.url = "assets-library://asset/asset.PNG?id=5F2A-01&ext=PNG";
    auto nameless = unnamed;
    // With no ext in the URL no name is formed, so referenceName stays empty.
    nameless.url = "assets-library://asset/asset.PNG?id=5F2A-02";
    auto untyped = album[0];
    untyped.type.clear();
    auto unrepresented = album[0];
    unrepresented.path.clear();

    // An asset without a type or without a file path gets no picker entry.
    EXPECT_FALSE(photoPickerEntryForAsset(untyped));
    EXPECT_FALSE(photoPickerEntryForAsset(unrepresented));
    const auto own = photoPickerEntryForAsset(album[0]);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->referenceName, "IMG_0001.PNG");
    const auto byURL = photoPickerEntryForAsset(unnamed);
    ASSERT_TRUE(byURL);
    EXPECT_EQ(byURL->referenceName, "5F2A-01.PNG");
    const auto none = photoPickerEntryForAsset(nameless);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->referenceName, std::nullopt);

    // The entry without a name is skipped with no alert; only the one named from its URL is
    // copied.
    manager().importPhotosFromPhotosLibrary({*byURL, *none});
    ASSERT_TRUE(waitForJobs());
    EXPECT_EQ(tree(documents()),
              (std::vector<std::string>{" Imported Photos/", " Imported Photos/5F2A-01.PNG"}));
    EXPECT_EQ(fileText(documents() / " Imported Photos/5F2A-01.PNG"), fileText(album[0].path));
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(LibraryJobs, AlbumArtIsScaledToFitAndAPictureTooLargeToDecodeIsRefused) {
    auto shape = test::audioShape(test::AudioFileKind::Mp3Cbr, 1);
    shape.title = "Kept title";
    ASSERT_TRUE(test::writeAudioFile(documents() / "s.mp3", shape));
    write("notes.txt", "text");
    // notes.txt is selected too; it gets no art and raises no alert.
    manager().setItemsArray({fileRecord("", "s.mp3", true), fileRecord("", "notes.txt", true)});
    // A 2048 × 1024 picture is halved to 1024 × 512, keeping its 2:1 shape.
    manager().addAlbumArtToFiles(ui::Image::imageWithData(pngOfSize(2048, 1024)));
    ASSERT_TRUE(waitForJobs());
    const auto tags = readTags(documents() / "s.mp3");
    // Adding art keeps the existing title.
    EXPECT_EQ(tags.title, "Kept title");
    const auto art = ui::Image::imageWithData(tags.picture);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->size().width, 1024);
    EXPECT_EQ(art->size().height, 512);
    EXPECT_TRUE(alertTexts().empty());

    const std::string before = read("s.mp3");
    // The picture claiming a huge size is refused, and the song stays byte for byte as before.
    manager().addAlbumArtToFiles(ui::Image::imageWithData(pngClaimingHugeSize()));
    ASSERT_TRUE(waitForJobs());
    EXPECT_EQ(read("s.mp3"), before);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / The picture cannot be read."});
}

TEST_F(LibraryJobs, AddToPhotosSavesOnlyTheSelectedImages) {
    const Bytes png = test::smallPNG();
    write("pic.png", std::string(png.begin(), png.end()));
    write("doc.pdf", "%PDF-1.4");
    // Only the PNG among the selected items is saved; the PDF is passed over with no alert.
    manager().setItemsArray({fileRecord("", "doc.pdf", true), fileRecord("", "pic.png", true)});
    manager().addToPhotos();
    ASSERT_TRUE(waitForJobs());
    const auto saved = svc::PhotoLibrary::savedPhotos();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(fileText(saved[0].source), read("pic.png"));
    // The saved copy lies in the album folder.
    EXPECT_EQ(fs::path(saved[0].source).parent_path(), svc::PhotoLibrary::albumFolderPath());
    EXPECT_TRUE(alertTexts().empty());

    // A selection with no picture brings an info alert and saves nothing new.
    manager().setItemsArray({fileRecord("", "doc.pdf", true)});
    manager().addToPhotos();
    ASSERT_TRUE(waitForJobs());
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Info / Please first select some photos."});
    EXPECT_EQ(svc::PhotoLibrary::savedPhotos().size(), 1u);
}

// Pictures of every format the Files screen offers "Add to Photos" for reach the album as they
// are; a file that only bears a picture's name is reported, not passed over in silence.
TEST_F(LibraryJobs, AddToPhotosTakesEveryOfferedFormatAndReportsWhatItCannotRead) {
    std::vector<FileRecord> selection;
    for (const char* extension : {"gif", "bmp", "tif", "jpg"}) {
        // Each picture is 6 × 4 pixels, made by FFmpeg in the format its extension names.
        const auto bytes = test::imageMadeByFFmpeg(extension, 6, 4);
        ASSERT_FALSE(bytes.empty()) << extension;
        write(std::string("pic.") + extension, bytes);
        selection.push_back(fileRecord("", std::string("pic.") + extension, true));
    }
    // Starts with "BM" but holds no picture.
    write("fake.bmp", "BM but no picture");
    selection.push_back(fileRecord("", "fake.bmp", true));
    manager().setItemsArray(selection);
    manager().addToPhotos();
    ASSERT_TRUE(waitForJobs());
    const auto saved = svc::PhotoLibrary::savedPhotos();
    std::vector<std::string> names;
    for (const auto& photo : saved) names.push_back(fs::path(photo.source).filename().string());
    // Saved files are named IMG_0001 onward in selection order, with the extension upper-cased.
    EXPECT_EQ(names, (std::vector<std::string>{"IMG_0001.GIF", "IMG_0002.BMP", "IMG_0003.TIF",
                                               "IMG_0004.JPG"}));
    // Only the first three saved files are compared byte for byte with their sources, and fewer if
    // fewer were saved.
    for (std::size_t i = 0; i < saved.size() && i < 3; ++i)
        EXPECT_EQ(fileText(saved[i].source),
                  read(std::string("pic.") + std::array{"gif", "bmp", "tif"}[i]));
    const auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    // The single alert names fake.bmp and says it could not be read.
    EXPECT_NE(alerts[0].find("fake.bmp"), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[0].find("The picture could not be read."), std::string::npos) << alerts[0];
}

}  // namespace
}  // namespace corvanella
