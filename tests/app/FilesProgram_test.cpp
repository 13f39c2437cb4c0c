// The whole program's Files tab, used from the console as a person would: folders, the name
// editor, the folder picker, deleting, unpacking archives, and rows that follow files arriving
// from a download or over Wi-Fi.
#include <curl/curl.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <regex>
#include <set>
#include <thread>

#include "filemanager/archives/ZipArchiveWriter.h"
#include "platform/foundation/ConfinedFolder.h"
#include "platform/foundation/JobTemporaries.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PdfFiles.h"
#include "tests/support/media/VideoFiles.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class FilesProgramTest : public ProgramTest {
  protected:
    fs::path documents() const { return home / "Documents"; }
    void write(const std::string& path, const std::string& contents) {
        scratch.writeFile("home/Documents/" + path, contents);
    }
};

// Each step is a start of its own, and the disk is checked after it.
TEST_F(FilesProgramTest, AFileIsRenamedMovedThroughTheFolderPickerAndDeleted) {
    write("Notes/draft.txt", "first thoughts\n");
    fs::create_directories(documents() / "Archive");

    const auto renamed = start(
        "tap \"Files\"\n"
        "tap \"Notes\"\n"
        "tap \"Edit\"\n"
        "accessory \"draft.txt\"\n"
        "tap \"File Name\"\n"
        "clear\n"
        "type \"final\\n\"\n");
    EXPECT_THAT(renamed.out, HasSubstr("title \"Notes\"\n"));
    EXPECT_THAT(renamed.out, HasSubstr("title \"Edit Name\"\n"));
    EXPECT_THAT(lastScreen(renamed.out), HasSubstr("row \"final.txt\""));
    EXPECT_EQ(TempHome::readFile(documents() / "Notes/final.txt"), "first thoughts\n");
    EXPECT_FALSE(fs::exists(documents() / "Notes/draft.txt"));

    const auto moved = start(
        "tap \"Files\"\n"
        "tap \"Notes\"\n"
        "tap \"Edit\"\n"
        "tap \"final.txt\"\n"
        "tap \"Move\"\n"  // the toolbar's button, then the sheet's entry
        "tap \"Move\"\n"
        "tap \"Archive\"\n");
    EXPECT_THAT(moved.out, HasSubstr("title \"Folders\"\n"));
    EXPECT_THAT(lastScreen(moved.out), HasSubstr("title \"Notes\"\n"));
    EXPECT_THAT(lastScreen(moved.out), Not(HasSubstr("final.txt")));
    EXPECT_EQ(TempHome::readFile(documents() / "Archive/final.txt"), "first thoughts\n");
    EXPECT_FALSE(fs::exists(documents() / "Notes/final.txt"));

    // Found by a search this time, which shows it in its folder.
    const auto deleted = start(
        "tap \"Files\"\n"
        "tap \"Search by Name or Extension\"\n"
        "type \"final\"\n" +
        waitFor("header \"Found 1 item\"") +  // the search runs on a worker
        "tap \"final.txt\"\n" +
        waitFor("row \"final.txt\" detail-disclosure") +  // and so does the listing it reveals
        "tap \"Edit\"\n"
        "tap \"final.txt\"\n"
        "tap \"Delete\"\n"
        "tap \"Delete\"\n");
    EXPECT_THAT(deleted.out, HasSubstr("header \"Found 1 item\"\n"));
    EXPECT_THAT(lastScreen(deleted.out), HasSubstr("title \"Archive\"\n"));
    EXPECT_THAT(lastScreen(deleted.out), Not(HasSubstr("final.txt")));
    EXPECT_FALSE(fs::exists(documents() / "Archive/final.txt"));
    EXPECT_TRUE(fs::is_directory(documents() / "Archive"));
    EXPECT_TRUE(fs::is_directory(documents() / "Notes"));
}

TEST_F(FilesProgramTest, ArchivesAreUnpackedFromTheFilesTabOneWithItsPassword) {
    fs::create_directories(documents());
    for (const char* archive : {"nested.zip", "encrypted.zip"})
        fs::copy_file(fixturePath(std::string("zip/") + archive), documents() / archive);

    // A job's progress dialog shows until it ended: the screen then ends with the rows.
    const auto idle = [](const std::string& rows) { return rows + "button \"Play\"\n\n"; };
    const std::string nestedZip =
        "row \"nested.zip\" detail-disclosure\n  label \"nested.zip\"\n  label \"2.02 KB\"\n";
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"nested.zip\"\n"
        "tap \"Extract\"\n" +
        waitFor(idle("row \"nested\" detail-disclosure\n  label \"nested\"\n  label \"1 item\"\n" +
                     nestedZip)) +
        "tap \"encrypted.zip\"\n"
        "tap \"Extract\"\n"
        "type \"secret\"\n"
        "tap \"Ok\"\n" +
        waitFor(
            idle("row \"encrypted\" detail-disclosure\n  label \"encrypted\"\n  label \"2 items\"\n"
                 "row \"encrypted.zip\" detail-disclosure\n  label \"encrypted.zip\"\n"
                 "  label \"555 Bytes\"\nrow \"nested\" detail-disclosure\n  label \"nested\"\n"
                 "  label \"1 item\"\n" +
                 nestedZip)));
    EXPECT_THAT(finished.out, HasSubstr("sheet \"nested.zip\"\nsheet-button \"Extract\"\n"));
    EXPECT_THAT(finished.out, HasSubstr("alert \"Password\"\n"));
    const auto screen = lastScreen(finished.out);
    EXPECT_THAT(screen, HasSubstr("row \"nested\""));
    EXPECT_THAT(screen, HasSubstr("row \"encrypted\""));

    const fs::path project = documents() / "nested/project";
    EXPECT_EQ(TempHome::readFile(project / "hello.txt"), "Hello, world!\n");
    EXPECT_EQ(TempHome::readFile(project / "src/main.cpp"), "int main() { return 0; }\n");
    EXPECT_EQ(TempHome::readFile(project / "docs/readme.md"),
              "# Readme\n\nThis is a nested test archive.\n");
    EXPECT_EQ(TempHome::readFile(project / "docs/guide/chapter1.txt"),
              "Chapter 1\n=========\n\nIt was a dark and stormy night.\n");
    const std::string big = TempHome::readFile(project / "src/lib/big.txt");
    EXPECT_EQ(big.size(), 11200u);
    EXPECT_EQ(big.substr(0, 56), "line 00000: the quick brown fox jumps over the lazy dog\n");
    EXPECT_EQ(fs::file_size(project / "src/lib/empty.txt"), 0u);
    EXPECT_TRUE(fs::is_directory(project / "empty-dir"));

    EXPECT_EQ(TempHome::readFile(documents() / "encrypted/secret.txt"),
              "top secret: the password was right\n");
    const std::string notes = TempHome::readFile(documents() / "encrypted/docs/notes.txt");
    EXPECT_EQ(notes.size(), 1590u);
    EXPECT_EQ(notes.substr(0, 31), "note 0: encrypted and deflated\n");
}

// A request to the share from outside the program: its status and body.
struct ShareAnswer {
    long status = 0;
    std::string body;
};
ShareAnswer askShare(const std::string& url, const std::string& method = "GET",
                     const std::string& body = {}, const std::vector<std::string>& fields = {}) {
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const auto& field : fields) list = curl_slist_append(list, field.c_str());
    ShareAnswer answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (!body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
            static_cast<std::string*>(out)->append(data, size * count);
            return size * count;
        });
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return answer;
}

TEST_F(FilesProgramTest, TheListingFollowsAFinishedDownload) {
    HttpTestServer server;
    server.route("/notes.txt", HttpReply::bytes("downloaded\n"));
    const auto downloaded = start(
        "tap \"Files\"\n"
        "tap \"Downloads\"\n"
        "tap \"Add\"\n"
        "tap \"Address\"\n"
        "type \"" +
        server.url("/notes.txt") +
        "\"\n"
        "tap \"Done\"\n"
        "tap \"Files\"\n" +
        waitFor("row \"notes.txt\""));
    EXPECT_THAT(lastScreen(downloaded.out), HasSubstr("row \"notes.txt\""));
    EXPECT_THAT(lastScreen(downloaded.out), Not(HasSubstr(".download")));
    // The dialog's rows are named by what they hold.
    EXPECT_THAT(downloaded.out, HasSubstr("row \"Address\"\n  field \"Address\""));
    EXPECT_THAT(downloaded.out, HasSubstr("row \"Files\" disclosure\n"));
    EXPECT_THAT(downloaded.out, Not(HasSubstr("row \"row ")));
    EXPECT_EQ(TempHome::readFile(documents() / "notes.txt"), "downloaded\n");
}

// The share comes up 1.5 s after the start; the file is stored while the Files tab shows.
TEST_F(FilesProgramTest, TheListingFollowsAFileStoredOverWifi) {
    const std::string body(1536 * 1024, 'w');
    std::thread upload;
    long status = 0;
    const auto uploaded =
        start("tap \"Files\"\n" + waitFor("row \"big.bin\""),
              {"--sharing", "webdav", "--port", "0"}, [&](const std::string& out) {
                  std::smatch port;
                  if (upload.joinable() ||
                      !std::regex_search(out, port, std::regex("sharing on port ([0-9]+)\n")))
                      return;
                  upload = std::thread([&, url = "http://127.0.0.1:" + port[1].str() + "/big.bin"] {
                      status = askShare(url, "PUT", body).status;
                  });
              });
    ASSERT_TRUE(upload.joinable()) << uploaded.out;
    upload.join();
    EXPECT_EQ(status, 201);
    EXPECT_THAT(lastScreen(uploaded.out), HasSubstr("row \"big.bin\""));
    EXPECT_EQ(fs::file_size(documents() / "big.bin"), body.size());
}

// Every screen the Files tab opens says what it shows and can be left: the PDF viewer and the
// movie player by their Done, the mail composer by its Cancel; a file that is no movie says so.
TEST_F(FilesProgramTest, APdfAVideoAndAMailAreLeftTheWayTheyCame) {
    fs::create_directories(documents());
    writePdfFile(documents() / "doc.pdf", {{{"Dear reader,", "this is page one."}}});
    ASSERT_TRUE(writeVideoFile((documents() / "clip.mp4").string(), VideoFileShape{}));
    write("broken.mp4", "not really a movie");
    write("notes.txt", "some notes\n");
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"doc.pdf\"\n" +
        waitFor("label \"Dear reader,\"") +  // the file is read on a worker
        "tap \"Done\"\n"
        "tap \"clip.mp4\"\n" +
        waitFor("button \"Done\"\nbutton \"Full Screen\"\n") +
        "tap \"Done\"\n"
        "tap \"broken.mp4\"\n" +
        waitFor("Attempt to play video failed.") +
        "tap \"Ok\"\n"
        "accessory \"notes.txt\"\n"
        "tap \"Email\"\n"
        "tap \"Cancel\"\n"
        "back\n");
    EXPECT_THAT(finished.out, HasSubstr("label \"doc.pdf\"\n"
                                        "label \"Page 1 of 1\"\n"
                                        "label \"Dear reader,\"\n"
                                        "label \"this is page one.\"\n"));
    EXPECT_THAT(finished.out, HasSubstr("view \"Movie\"\n"));
    EXPECT_THAT(finished.out, HasSubstr("button \"Done\"\nbutton \"Full Screen\"\n"));
    EXPECT_THAT(finished.out, HasSubstr("Attempt to play video failed."));
    EXPECT_THAT(finished.out, HasSubstr("label \"Attachment: notes.txt\"\n"
                                        "button \"Cancel\"\n"
                                        "button \"Send\"\n"));
    EXPECT_THAT(finished.out, HasSubstr("title \"File Info\""));
    const auto screen = lastScreen(finished.out);
    EXPECT_THAT(screen, HasSubstr("tab \"Files\" selected\n"));
    EXPECT_THAT(screen, HasSubstr("title \"Files\"\n"));
    EXPECT_THAT(screen, HasSubstr("row \"doc.pdf\""));
}

// The edit toolbar shows only in edit mode, however the screen has turned meanwhile: left in one
// orientation and turned to the other, the list ends without it, and Edit brings it back
// working.
TEST_F(FilesProgramTest, TheEditToolbarShowsOnlyInEditModeWhicheverWayTheScreenTurns) {
    write("a.txt", "a");
    write("b.txt", "b");
    for (const auto& [first, second] :
         {std::pair{"landscape", "portrait"}, std::pair{"portrait", "landscape"}}) {
        SCOPED_TRACE(first);
        // One screen is printed at the start and one after each line.
        const auto finished = start(std::string("tap \"Files\"\n") + "rotate " + first +
                                    "\n"
                                    "tap \"Edit\"\n"
                                    "tap \"Done\"\n"
                                    "rotate " +
                                    second +
                                    "\n"
                                    "rotate " +
                                    first +
                                    "\n"
                                    "rotate " +
                                    second +
                                    "\n"
                                    "tap \"Edit\"\n"
                                    "tap \"Select All\"\n");
        const auto shown = screens(finished.out);
        ASSERT_EQ(shown.size(), 10u) << finished.out;
        for (const std::size_t outside : {4, 5, 6, 7}) {
            EXPECT_THAT(shown[outside], HasSubstr("bar-button \"Edit\"\n")) << outside;
            EXPECT_THAT(shown[outside], Not(HasSubstr("Select All"))) << outside;
            EXPECT_THAT(shown[outside], Not(HasSubstr("item(s) selected"))) << outside;
        }
        EXPECT_THAT(shown[9], HasSubstr("bar-button \"Select None\"\n"));
        EXPECT_THAT(shown[9], HasSubstr("label \"2 item(s) selected\"\n"));
    }
}

// Holds every opening of one file while asked to (a fanotify permission watch, which needs the
// administrator's rights), as a slow disk or a large file would, and lets them go on when told.
class HeldOpens {
  public:
    explicit HeldOpens(const fs::path& file)
        : watch_(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC)) {
        if (watch_ < 0 ||
            ::fanotify_mark(watch_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, file.c_str()) != 0) {
            reason_ = std::strerror(errno);
            return;
        }
        answering_ = std::thread([this] { answer(); });
    }
    ~HeldOpens() {
        release();
        stop_ = true;
        if (answering_.joinable()) answering_.join();
        if (watch_ >= 0) ::close(watch_);  // any opening still held goes on
    }
    HeldOpens(const HeldOpens&) = delete;
    HeldOpens& operator=(const HeldOpens&) = delete;

    // Empty when the watch is in place.
    const std::string& unavailable() const { return reason_; }
    void hold() { holding_ = true; }
    void release() { holding_ = false; }
    int held() const { return heldCount_; }

  private:
    void answer() {
        std::vector<int> held;
        while (!stop_) {
            pollfd ready{watch_, POLLIN, 0};
            if (::poll(&ready, 1, 20) > 0) {
                alignas(fanotify_event_metadata) char buffer[4096];
                const ssize_t length = ::read(watch_, buffer, sizeof buffer);
                auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
                for (ssize_t left = length; FAN_EVENT_OK(event, left);
                     event = FAN_EVENT_NEXT(event, left))
                    if (event->fd >= 0) held.push_back(event->fd);
            }
            heldCount_ = int(held.size());
            if (holding_) continue;
            for (const int fd : held) {
                const fanotify_response allow{fd, FAN_ALLOW};
                ::write(watch_, &allow, sizeof allow);
                ::close(fd);
            }
            held.clear();
        }
    }

    const int watch_;
    std::string reason_;
    std::atomic<bool> holding_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> heldCount_{0};
    std::thread answering_;
};

// A PDF that takes a while to read: the list says the file is opening until the viewer comes.
TEST_F(FilesProgramTest, APdfSaysItIsOpeningUntilItsViewerComes) {
    fs::create_directories(documents());
    writePdfFile(documents() / "doc.pdf", {{{"Dear reader,"}}});
    HeldOpens opens(documents() / "doc.pdf");
    if (!opens.unavailable().empty()) GTEST_SKIP() << "no open to hold: " << opens.unavailable();
    RunningProgram program({"--home", home.string()}, scratch.path() / "stderr.txt");
    ASSERT_FALSE(program.waitFor(program.send("tap \"Files\""), "row \"doc.pdf\"").empty());
    opens.hold();
    const std::string opening = "label \"Opening...\"\nspinner\n";
    const std::size_t tapped = program.send("tap \"doc.pdf\"");
    // The screen after the tap, the file's reading held.
    const std::string screen = program.waitFor(tapped, "(screen [^\\n]*\\n(?:[^\\n]+\\n)*)\\n");
    EXPECT_THAT(screen, HasSubstr("row \"doc.pdf\""));
    EXPECT_THAT(screen, HasSubstr(opening));
    // The reading did reach the file, and waits there.
    EXPECT_TRUE(test::waitFor([&] { return opens.held() >= 1; }));
    opens.release();
    std::string waitForViewer = waitFor("label \"Dear reader,\"");
    waitForViewer.pop_back();  // the line feed that a script's line ends with
    const std::size_t released = program.send(waitForViewer);
    const std::string viewer = program.waitFor(
        released, "(screen [^\\n]*\\n(?:[^\\n]+\\n)*label \"Dear reader,\"\\n(?:[^\\n]+\\n)*)\\n");
    ASSERT_FALSE(viewer.empty()) << program.printed();
    EXPECT_THAT(viewer, Not(HasSubstr("Opening...")));
    EXPECT_EQ(program.finish(), 0);
}

// The file info screen's action button shares the file: its share sheet offers the senders of
// files, and mail carries the file under its name, with the name as the subject.
TEST_F(FilesProgramTest, AFileIsSharedFromItsInfoScreen) {
    write("notes.txt", "some notes\n");
    fs::create_directories(documents() / "Folder");
    const auto finished = start(
        "tap \"Files\"\n"
        "accessory \"Folder\"\n" +
        waitFor("title \"File Info\"") +
        "back\n"
        "accessory \"notes.txt\"\n"
        "tap \"Action\"\n"
        "tap \"Email\"\n" +
        waitFor("label \"Attachment: notes.txt\"") + "tap \"Cancel\"\n");
    const auto shown = screens(finished.out);
    // A folder has nothing to share.
    const auto folderInfo = std::find_if(shown.begin(), shown.end(), [](const std::string& s) {
        return s.find("title \"File Info\"") != std::string::npos &&
               s.find("\"Folder\"") != std::string::npos;
    });
    ASSERT_NE(folderInfo, shown.end());
    EXPECT_THAT(*folderInfo, Not(HasSubstr("\"Action\"")));
    EXPECT_THAT(finished.out, HasSubstr("sheet \"Share\""));
    EXPECT_THAT(finished.out, HasSubstr("label \"Subject: notes.txt\"\n"
                                        "label \"Attachment: notes.txt\"\n"));
    EXPECT_THAT(lastScreen(finished.out), HasSubstr("title \"File Info\""));
}

// Whatever the device and however it is held, scrolling reaches the last rows of a long folder
// and of the folder picker above the bars.
TEST_F(FilesProgramTest, TheLastRowsOfLongListsCanBeReached) {
    for (int i = 1; i <= 40; ++i) {
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        write("f" + number + ".txt", "x");
        fs::create_directories(documents() / ("d" + number));
    }
    for (const char* device : {"phone", "tablet"})
        for (const char* orientation : {"portrait", "landscape"}) {
            SCOPED_TRACE(std::string(device) + " " + orientation);
            std::string script = std::string("rotate ") + orientation +
                                 "\n"
                                 "tap \"Files\"\n"
                                 "scroll to \"f40.txt\"\n"
                                 "tap \"Edit\"\n"
                                 "tap \"f40.txt\"\n"
                                 "tap \"Move\"\n"
                                 "tap \"Move\"\n";
            for (int page = 0; page < 12; ++page) script += "scroll down\n";
            const auto finished = start(script, {"--device", device, "--keep-going"});
            EXPECT_THAT(finished.out, HasSubstr("row \"f40.txt\""));
            EXPECT_THAT(finished.out, HasSubstr("label \"1 item(s) selected\""));
            EXPECT_THAT(finished.out, Not(HasSubstr("shows \"f40.txt\"")));
            // The picker's folder rows, each seen on some page.
            std::set<std::string> folders;
            const std::regex row("\nrow \"(d[0-9]{2})\"(?=\n)");
            for (auto it = std::sregex_iterator(finished.out.begin(), finished.out.end(), row);
                 it != std::sregex_iterator(); ++it)
                folders.insert((*it)[1].str());
            EXPECT_EQ(folders.size(), 40u);
            EXPECT_TRUE(fs::exists(documents() / "f40.txt"));  // nothing was moved
        }
}

// A quit in the middle of a long Add to Zip leaves nothing behind once the program starts
// again, nor does a job's file that a killed run left.
TEST_F(FilesProgramTest, AQuitDuringAddToZipLeavesNoTrace) {
    std::string big(32 * 1024 * 1024, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (char& c : big) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = static_cast<char>(state);
    }
    write("big.bin", big);
    big.clear();
    write("small.txt", "small\n");
    // Two files, so that the zip is named in the name editor, which takes typing at once.
    const auto zipping = start(
        "tap \"Files\"\n"
        "tap \"Edit\"\n"
        "tap \"big.bin\"\n"
        "tap \"small.txt\"\n"
        "tap \"Add\"\n"
        "tap \"Add to Zip\"\n"
        "type \"pack\\n\"\n"
        "quit\n");
    EXPECT_THAT(zipping.out, HasSubstr("title \"New Zip File\""));
    write("Sub/.partial-0123456789ab", "left by a run that was killed");
    {
        const int fd = ::open((documents() / "Sub/.partial-0123456789ab").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        platform::fnd::markAsJobTemporary(fd);
        ::close(fd);
    }
    write("Sub/.partial-of-a-person", "only named like one");

    const auto restarted = start("tap \"Files\"\ntap \"Sub\"\n");
    EXPECT_THAT(restarted.out, Not(HasSubstr(".partial-0")));
    EXPECT_THAT(restarted.out, HasSubstr("row \".partial-of-a-person\""));
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(documents()))
        if (entry.path().filename().string().starts_with(".partial-0"))
            left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << left.front();
    if (fs::exists(documents() / "pack.zip")) {
        EXPECT_GT(fs::file_size(documents() / "pack.zip"), 32u * 1024 * 1024);  // whole, if there
    }
    EXPECT_EQ(fs::file_size(documents() / "big.bin"), 32u * 1024 * 1024);
}

// Names like the Wi-Fi server's temporaries, brought in by an archive and by a download, and
// sharing then started twice: nothing of them is lost, and the share shows them.
TEST_F(FilesProgramTest, UploadLikeNamesFromAnArchiveAndADownloadSurviveSharing) {
    fs::create_directories(documents());
    {
        auto folder = platform::fnd::ConfinedFolder::open(documents().string());
        auto writer = ZipArchiveWriter::create(*folder, "planted.zip");
        ASSERT_TRUE(writer);
        for (const auto& [name, data] : std::vector<std::pair<std::string, std::string>>{
                 {".upload-zip.txt", "from the archive"}, {".upload-dir/inner.txt", "inside"}}) {
            writer->openEntry(name, 0, 1, data.size());
            writer->writeToEntry(
                std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
            writer->closeEntry();
        }
        ASSERT_FALSE(writer->commit());
    }
    HttpTestServer server;
    server.route("/get",
                 HttpReply::bytes("downloaded\n")
                     .header("Content-Disposition", "attachment; filename=\".upload-x.txt\""));
    start(
        "tap \"Files\"\n"
        "tap \"planted.zip\"\n"
        "tap \"Extract\"\n" +
        waitFor("row \"planted\" detail-disclosure\n  label \"planted\"\n  label \"2 items\"\n"
                "row \"planted.zip\" detail-disclosure\n  label \"planted.zip\"\n") +
        "tap \"Downloads\"\n"
        "tap \"Add\"\n"
        "tap \"Address\"\n"
        "type \"" +
        server.url("/get") +
        "\"\n"
        "tap \"Done\"\n" +
        waitFor("row \".upload-x.txt\"\n  label \"11 Bytes\"\n"));
    const fs::path unpacked = documents() / "planted";
    ASSERT_EQ(TempHome::readFile(unpacked / ".upload-zip.txt"), "from the archive");
    ASSERT_EQ(TempHome::readFile(unpacked / ".upload-dir/inner.txt"), "inside");
    ASSERT_EQ(TempHome::readFile(documents() / ".upload-x.txt"), "downloaded\n");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::string listing;
        std::thread look;
        start("wait 3\n", {"--sharing", "webdav", "--port", "0"}, [&](const std::string& out) {
            std::smatch port;
            if (look.joinable() ||
                !std::regex_search(out, port, std::regex("sharing on port ([0-9]+)\n")))
                return;
            look = std::thread([&, url = "http://127.0.0.1:" + port[1].str() + "/planted/"] {
                listing = askShare(url, "PROPFIND", {}, {"Depth: 1"}).body;
            });
        });
        ASSERT_TRUE(look.joinable());
        look.join();
        EXPECT_THAT(listing, HasSubstr("/planted/.upload-zip.txt<"));
        EXPECT_THAT(listing, HasSubstr("/planted/.upload-dir/<"));
        EXPECT_EQ(TempHome::readFile(unpacked / ".upload-zip.txt"), "from the archive");
        EXPECT_EQ(TempHome::readFile(unpacked / ".upload-dir/inner.txt"), "inside");
        EXPECT_EQ(TempHome::readFile(documents() / ".upload-x.txt"), "downloaded\n");
    }
}

// A FIFO and a socket in Documents, as the device's user can make them: the share, the player
// and the viewer all answer at once, and sharing then turns off.
TEST_F(FilesProgramTest, SpecialFilesHoldNoRouteAndSharingStillTurnsOff) {
    fs::create_directories(documents());
    ASSERT_EQ(::mkfifo((documents() / "pipe.mp3").c_str(), 0644), 0);
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (documents() / "sock.pdf").string();
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    std::vector<long> statuses;
    std::thread requests;
    const auto finished = start(
        "wait 3\n"
        "tap \"Files\"\n"
        "tap \"pipe.mp3\"\n" +
            waitFor("alert \"Player Error\"") +
            "tap \"Ok\"\n"
            "tap \"Files\"\n"
            "tap \"sock.pdf\"\n"
            "tap \"Settings\"\n"
            "tap \"Wi-Fi Transfer\"\n"
            "tap \"Off\"\n",
        {"--sharing", "webdav", "--port", "0"}, [&](const std::string& out) {
            std::smatch port;
            if (requests.joinable() ||
                !std::regex_search(out, port, std::regex("sharing on port ([0-9]+)\n")))
                return;
            requests = std::thread([&, base = "http://127.0.0.1:" + port[1].str()] {
                std::vector<std::future<long>> replies;
                for (const char* path : {"/pipe.mp3", "/sock.pdf", "/pipe.mp3"})
                    replies.push_back(std::async(
                        std::launch::async, [&, path] { return askShare(base + path).status; }));
                for (auto& reply : replies) statuses.push_back(reply.get());
            });
        });
    ASSERT_TRUE(requests.joinable()) << finished.out;
    requests.join();
    EXPECT_EQ(statuses, (std::vector<long>{404, 404, 404}));
    EXPECT_THAT(finished.out, HasSubstr("alert \"Player Error\"\n"));
    EXPECT_THAT(lastScreen(finished.out), HasSubstr("row \"Wi-Fi Transfer\" detail \"Off\""));
    EXPECT_TRUE(fs::is_fifo(documents() / "pipe.mp3"));
}

}  // namespace
}  // namespace corvanella::test

namespace corvanella::test {
namespace {

// A 1 × 1 PNG.
const std::string kPixelPNG(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01"
    "\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0b\x49\x44\x41"
    "\x54\x78\x9c\x63\xf8\x0f\x04\x00\x09\xfb\x03\xfd\xfb\x5e\x6b\x2b\x00\x00\x00\x00"
    "\x49\x45\x4e\x44\xae\x42\x60\x82",
    68);

// The photo browser's slideshow runs to the last photo, which its share sheet then deletes; an
// image goes to the photo album from the add menu.
TEST_F(FilesProgramTest, ASlideshowEndsOnTheLastPhotoWhichIsDeletedAndAnImageGoesToTheAlbum) {
    for (const char* name : {"a.png", "b.png", "c.png"}) write(name, kPixelPNG);
    const auto finished = start(
        "defaults-write \"kSlideSpeedKey\" \"2\"\n"  // a photo a second
        "tap \"Files\"\n"
        "tap \"a.png\"\n"
        "tap \"Play\"\n" +
        waitFor("title \"3 of 3\"") + waitFor("image \"c.png\"") +  // its picture shows
        "tap \"Action\"\n"
        "tap \"Delete\"\n" +
        waitFor("title \"2 of 2\"") +
        "back\n"
        "tap \"Edit\"\n"
        "tap \"a.png\"\n"
        "tap \"Add\"\n"
        "tap \"Add to Photos\"\n"
        "wait 2\n");
    EXPECT_THAT(finished.out, HasSubstr("title \"3 of 3\""));
    // The sheet's own entry shows with its picture.
    EXPECT_THAT(finished.out, HasSubstr("sheet \"\"\nsheet-button \"Delete\" image \"Delete\"\n"
                                        "sheet-button \"Cancel\" cancel\n"));
    // The photo the sheet deletes is named on the screen.
    const auto shown = screens(finished.out);
    const auto last = std::find_if(shown.begin(), shown.end(), [](const std::string& screen) {
        return screen.find("title \"3 of 3\"") != std::string::npos &&
               screen.find("image \"c.png\"") != std::string::npos;
    });
    ASSERT_NE(last, shown.end());
    EXPECT_THAT(*last, HasSubstr("label \"c\""));
    EXPECT_TRUE(fs::exists(documents() / "a.png"));
    EXPECT_TRUE(fs::exists(documents() / "b.png"));
    EXPECT_FALSE(fs::exists(documents() / "c.png"));
    EXPECT_EQ(TempHome::readFile(home / "Photos" / "IMG_0001.PNG"), kPixelPNG);
}

}  // namespace
}  // namespace corvanella::test
