/*
 * Builds FileJobsTest, the base of the copy and move tests, with helpers for seeded random
 * contents and their CRC-32. SetUp empties Documents, resets the shared FileUtilsManager, gives it
 * a RecordingFilesScreen as parent, and records the folder of every refresh post in `refreshed`.
 * TearDown waits for running jobs, unsubscribes, closes what is still shown and resets the manager
 * again. Records are built by hand as the listing builds them, and the dialog and alert helpers
 * read the UI's class-wide lists of what is shown.
 */
#pragma once
// The batch jobs driven as the Files screen drives them: one temporary home for the whole test
// program (the file store fixes its folders on first use), emptied before every case; virtual
// time; a Files screen that records its re-listings; the "RefreshFilesViewController" posts.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/filestore/FileManager.h"
#include "core/views/ProgressIOSAlertView.h"
#include "filemanager/FileJob.h"
#include "filemanager/FileUtilsManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/CustomAlertView.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {

namespace fs = std::filesystem;

// Always reports its own `folder` (path "" unless a test changes it) as the current folder, and
// counts refreshFileManager calls.
class RecordingFilesScreen : public FileJobsScreen {
  public:
    RecordingFilesScreen() : folder(std::make_shared<FolderItem>()) { folder->setFolderPath(""); }
    const std::shared_ptr<FolderItem>& currentFolderItem() const override { return folder; }
    void refreshFileManager() override { ++refreshes; }

    std::shared_ptr<FolderItem> folder;
    int refreshes = 0;
};

// zlib's CRC-32 of the bytes, started from 0.
inline std::uint32_t crcOf(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Same size and seed give the same bytes, since the generator is seeded. Each byte is the low 8
// bits of one 32-bit draw.
inline std::string randomBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 generator(seed);
    for (auto& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

class FileJobsTest : public ::testing::Test {
  protected:
    // Created on the first call and kept until the program ends. Every case therefore reuses the
    // folders the file store fixed on first use.
    static TempHome& home() {
        // Shared by the cases of a program and removed when it ends.
        static TempHome shared;
        return shared;
    }

    void SetUp() override {
        // Every step shows, so that a test can stop a job at a chosen entry.
        FileJob::setDialogUpdateInterval(0);
        // Removes everything under Documents but keeps the folder itself.
        for (const auto& entry : fs::directory_iterator(documents())) fs::remove_all(entry.path());
        // The reset comes before the screen is attached, so the new screen is not cleared by it.
        manager().resetForTesting();
        manager().setParentFilesViewController(screen);
        // Keyed by `this`, so TearDown can remove exactly this observer.
        platform::fnd::NotificationCenter::defaultCenter().addObserver(
            this, "RefreshFilesViewController",
            [this](const platform::fnd::Notification& notification) {
                // A post whose object is not a string is recorded as "(none)".
                const std::string* folder = notification.object.string();
                refreshed.push_back(folder ? *folder : std::string("(none)"));
            });
    }

    // Waits first, so no job is still running while the observer is removed and the manager reset.
    void TearDown() override {
        waitForJobs();
        platform::fnd::NotificationCenter::defaultCenter().removeObserver(this);
        for (const auto& alert : platform::ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
        for (const auto& dialog : platform::ui::CustomAlertView::shownDialogs()) dialog->close();
        manager().resetForTesting();
    }

    static FileUtilsManager& manager() { return FileUtilsManager::sharedInstance(); }
    static fs::path documents() { return home().documents(); }

    // Runs the main loop until no job runs.
    bool waitForJobs() {
        // Returns false if jobs still run after 600 seconds of virtual time; tests wrap it in
        // ASSERT_TRUE.
        return time.runUntil([] { return !manager().isProcessing(); }, 600);
    }

    // Paths are relative to Documents, as in read().
    static fs::path write(const std::string& relative, const std::string& contents) {
        return home().writeFile("Documents/" + relative, contents);
    }
    static std::string read(const std::string& relative) {
        return TempHome::readFile(documents() / relative);
    }
    static fs::path fixture(const std::string& relative) { return fixturePath(relative); }
    // Copies a fixture file into Documents (making the folder first) and returns an unselected
    // record for it.
    static std::shared_ptr<FileItem> copyFixture(const std::string& fixturePath,
                                                 const std::string& name,
                                                 const std::string& folder = "") {
        fs::create_directories(documents() / folder);
        // With default options copy_file throws if the target exists, so each name can be copied
        // only once per case.
        fs::copy_file(fixture(fixturePath), documents() / folder / name);
        return fileRecord(folder, name);
    }

    // A record as the listing makes it; selected when asked.
    static std::shared_ptr<FileItem> fileRecord(const std::string& folder, const std::string& name,
                                                bool selected = false) {
        auto item = std::make_shared<FileItem>();
        item->setName(name);
        item->setFolderPath(folder);
        // The type comes from the extension, as the listing gives it.
        item->setType(FileManager::getFileTypeForExtension(platform::fnd::pathExtension(name)));
        item->setIsCellSelectedFlag(selected);
        return item;
    }
    static std::shared_ptr<FolderItem> folderRecord(const std::string& parent,
                                                    const std::string& name,
                                                    bool selected = false) {
        auto item = std::make_shared<FolderItem>();
        item->setName(name);
        // Holds the full relative path: parent "a" and name "b" give "a/b"; at the root, just the
        // name.
        item->setFolderPath(parent.empty() ? name : parent + "/" + name);
        item->setIsCellSelectedFlag(selected);
        return item;
    }

    // The progress dialog on screen, if any.
    static std::shared_ptr<ProgressIOSAlertView> dialog() {
        // Returns the first shown dialog that is a progress dialog; other custom dialogs are
        // skipped.
        for (const auto& shown : platform::ui::CustomAlertView::shownDialogs())
            if (auto progress = std::dynamic_pointer_cast<ProgressIOSAlertView>(shown))
                return progress;
        return nullptr;
    }
    // Runs the loop until the dialog names the entry `name`, then taps its Cancel button.
    bool cancelAt(const std::string& name) {
        // The status label holds only the last path component, so `name` is a bare file name.
        // Waits up to 600 seconds.
        const bool reached = time.runUntil(
            [&] {
                const auto shown = dialog();
                return shown && shown->currentStatusLabel()->text() == name;
            },
            600);
        const auto shown = dialog();
        // True only if the name was reached and the tap on Cancel took effect.
        return reached && shown && shown->simulateButtonTap(0);
    }

    // In the order shown, as "title / message".
    static std::vector<std::string> alertTexts() {
        std::vector<std::string> texts;
        for (const auto& alert : platform::ui::AlertView::shownAlerts())
            texts.push_back(alert->title() + " / " + alert->message());
        return texts;
    }
    // Every path below `folder`, relative, sorted; folders end in "/".
    static std::vector<std::string> tree(const fs::path& folder) {
        std::vector<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            std::string path = fs::relative(entry.path(), folder).string();
            // A link to a folder gets no "/" and the iterator does not go into it; a broken link
            // shows as a plain name.
            if (entry.is_directory() && !entry.is_symlink()) path += "/";
            paths.push_back(path);
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    VirtualTime time;
    // Made afresh for each case and handed to the manager in SetUp.
    std::shared_ptr<RecordingFilesScreen> screen = std::make_shared<RecordingFilesScreen>();
    std::vector<std::string> refreshed;
};

}  // namespace corvanella::test
