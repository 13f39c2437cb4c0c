// Runs one batch file job on a home's Documents folder, for filejobs_bench.sh, and prints the
// seconds it took. The job runs as the Files screen starts it, with its progress dialog driven
// through the main loop.
//   filejobs_run HOME extract NAME          unpack Documents/NAME (.zip or .rar) beside itself
//   filejobs_run HOME compress NAME ARCHIVE pack Documents/NAME (a file or folder) into ARCHIVE
//   filejobs_run HOME copy NAME FOLDER      copy Documents/NAME into Documents/FOLDER
//   filejobs_run HOME import                import every song of HOME/Music, tags written
//   filejobs_run HOME idle                  start up, as the others do, and end
//   filejobs_run makerar ARCHIVE SOURCE COUNT MIB
//       a stored RAR archive of COUNT files of MIB MiB, cut from SOURCE in turn
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/filestore/FileManager.h"
#include "filemanager/FileUtilsManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/MusicLibrary.h"
#include "platform/uikit/AlertView.h"
#include "tests/support/StoredRar.h"

namespace {

using namespace corvanella;
namespace fnd = platform::fnd;

class Screen : public FileJobsScreen {
  public:
    const std::shared_ptr<FolderItem>& currentFolderItem() const override { return folder_; }
    void refreshFileManager() override {}

  private:
    std::shared_ptr<FolderItem> folder_ = [] {
        auto folder = std::make_shared<FolderItem>();
        folder->setFolderPath("");
        return folder;
    }();
};

FileRecord selected(const std::string& name) {
    bool isFolder = false;
    fnd::FileManager::fileExistsAtPath(FileManager::getDocumentsFolderPath() + "/" + name,
                                       &isFolder);
    if (isFolder) {
        auto folder = std::make_shared<FolderItem>();
        folder->setName(name);
        folder->setFolderPath(name);
        folder->setIsCellSelectedFlag(true);
        return folder;
    }
    auto file = std::make_shared<FileItem>();
    file->setName(name);
    file->setFolderPath("");
    file->setType(FileManager::getFileTypeForExtension(fnd::pathExtension(name)));
    file->setIsCellSelectedFlag(true);
    return file;
}

int makeRar(const std::string& archive, const std::string& source, int count, int mebibytes) {
    std::ifstream in(source, std::ios::binary);
    std::vector<char> piece(std::size_t(mebibytes) << 20);
    corvanella::test::StoredRarWriter writer(archive);
    for (int i = 0; i < count; ++i) {
        if (!in.read(piece.data(), std::streamsize(piece.size()))) {
            in.clear();
            in.seekg(0);
            in.read(piece.data(), std::streamsize(piece.size()));
        }
        writer.addFile("part" + std::to_string(i) + ".bin",
                       std::string(piece.data(), std::size_t(in.gcount())));
    }
    writer.close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "makerar")
        return makeRar(args[1], args[2], std::stoi(args[3]), std::stoi(args[4]));
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: see the file's opening comment\n");
        return 2;
    }
    fnd::setHomeDirectory(args[0]);
    fnd::RunLoop::main().makeCurrentThreadMain();
    auto& manager = FileUtilsManager::sharedInstance();
    const auto screen = std::make_shared<Screen>();
    manager.setParentFilesViewController(screen);
    const std::string& job = args[1];
    if (job == "idle") return 0;

    const auto started = std::chrono::steady_clock::now();
    if (job == "extract" && args.size() == 3) {
        const auto record = selected(args[2]);
        manager.setItemsArray({record});
        manager.setSelectFileItemIndex(0);
        manager.extractFileItem(std::get<std::shared_ptr<FileItem>>(record));
    } else if (job == "compress" && args.size() == 4) {
        manager.setItemsArray({selected(args[2])});
        manager.addToZip(args[3]);
    } else if (job == "copy" && args.size() == 4) {
        manager.setItemsArray({selected(args[2])});
        auto destination = std::make_shared<FolderItem>();
        destination->setName(args[3]);
        destination->setFolderPath(args[3]);
        manager.copySelectedItemsToFolder(destination);
    } else if (job == "import" && args.size() == 2) {
        manager.importMediaFromIPodLibrary(platform::services::MusicLibrary::items());
    } else {
        std::fprintf(stderr, "usage: see the file's opening comment\n");
        return 2;
    }
    // The job's end posts nothing the loop would wake for: a timer looks now and then.
    const auto poll = fnd::RunLoop::main().scheduleTimer(0.01, true, [](fnd::Timer&) {});
    fnd::RunLoop::main().runUntil([&] { return !manager.isProcessing(); }, 1e9);
    poll->invalidate();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    for (const auto& alert : platform::ui::AlertView::shownAlerts())
        std::fprintf(stderr, "%s: %s\n", alert->title().c_str(), alert->message().c_str());
    std::printf("%.3f\n", took.count());
    return platform::ui::AlertView::shownAlerts().empty() ? 0 : 1;
}
