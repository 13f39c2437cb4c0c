// The upload job against the loopback stand-in of both cloud services, driven as the Files
// screen drives it; the account list comes through the hook the shell installs.
#include <set>

#include "core/hooks/Hook.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/cloud/CloudOperation.h"
#include "platform/cloud/CloudServiceSession.h"
#include "platform/foundation/CredentialStore.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Window.h"
#include "tests/filemanager/FileJobsFixture.h"
#include "tests/support/CloudTestKit.h"
#include "transfer/cloud/TQFileListViewController.h"
#include "transfer/cloud/TQFileServiceSessionListController.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace ui = platform::ui;

// Every failure report begins with this text, and the tests check that with rfind(kUploadError, 0)
// == 0, which is a starts-with test.
constexpr const char* kUploadError = "Error / An error occured during the upload process.";

// The Files screen as a screen: the upload's account list is presented from it.
class FilesScreenController : public ui::ViewController, public RecordingFilesScreen {};

// The order in SetUp matters. Saved credentials are removed, the hook is installed, one list
// registers the settings, and only then are the services pointed at the local server. TearDown
// calls the base class first, then cancels whatever cloud operations remain.
class CloudUpload : public FileJobsTest {
  protected:
    void SetUp() override {
        FileJobsTest::SetUp();
        // Deleting the credentials file keeps an account linked by an earlier test from showing up
        // in this one.
        fs::remove(home().path() / "Library" / "Credentials.plist");
        static SessionListMaker maker;
        Hook<CloudAccounts>::install(&maker);
        // The first list registers the application's settings; the stand-in's come after.
        std::make_shared<TQFileServiceSessionListController>()->setup();
        // Later accounts and requests go to the local server, whose recorded requests and files
        // the tests inspect.
        pointCloudServicesAt(server);
    }
    void TearDown() override {
        FileJobsTest::TearDown();
        for (const auto& operation : svc::CloudFileManager::sharedManager().operations())
            operation->cancel();
        // Half a second of test time lets the cancelled operations finish unwinding before the
        // hook is removed.
        time.runFor(0.5);
        Hook<CloudAccounts>::install(nullptr);
    }

    // A folder "Dest" in the account's top folder; answers its URL.
    fnd::URL destination(CloudTestService service) {
        // Each service addresses the destination in its own way. The Dropbox folder is created on
        // disk and addressed by name, giving base + "Dest/". The Drive folder is addressed by its
        // id, giving base + id + "/", and that id is kept in destinationId for remoteTree.
        const auto session = linkCloudAccount(server, service);
        const std::string base = session->baseURL().absoluteString();
        if (service == CloudTestService::Dropbox) {
            fs::create_directories(server.dropboxRoot() / "Dest");
            return *fnd::URL::fromString(base + "Dest/");
        }
        destinationId = server.addDriveFolder("Dest");
        return *fnd::URL::fromString(base + destinationId + "/");
    }
    // What lies in the remote "Dest": paths (folders end in "/") with the files' bytes.
    std::map<std::string, std::string> remoteTree(CloudTestService service) const {
        std::map<std::string, std::string> found;
        if (service == CloudTestService::Dropbox) {
            // The Dropbox side is plain disk, so a recursive walk from Dest gives relative paths
            // such as "Docs/Sub/b.bin".
            const fs::path root = server.dropboxRoot() / "Dest";
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                const std::string path = fs::relative(entry.path(), root).string();
                // Folders get a trailing "/" and an empty value, so an empty folder still shows in
                // the map and cannot be confused with an empty file.
                if (entry.is_directory())
                    found[path + "/"] = "";
                else
                    found[path] = TempHome::readFile(entry.path());
            }
            return found;
        }
        // The walk is a std::function rather than a plain lambda because it calls itself for each
        // subfolder.
        std::function<void(const std::string&, const std::string&)> walk =
            [&](const std::string& id, const std::string& prefix) {
                for (const auto& item : server.driveChildren(id)) {
                    if (item.isFolder) {
                        found[prefix + item.name + "/"] = "";
                        // The prefix grows one folder per level. The file inside Sub under Docs
                        // becomes "Docs/Sub/b.bin", matching the Dropbox keys.
                        walk(item.id, prefix + item.name + "/");
                    } else {
                        found[prefix + item.name] =
                            TempHome::readFile(server.driveFilePath(item.id));
                    }
                }
            };
        // destinationId is set only by destination() for Drive, so destination must be called
        // before remoteTree.
        walk(destinationId, "");
        return found;
    }
    // The delegate call a folder choice would make is invoked directly. An empty view controller
    // fills the list argument, so no picker is shown.
    void uploadSelectionTo(const fnd::URL& folder) {
        auto list = std::make_shared<ui::ViewController>();
        manager().fileServiceSessionListControllerFolderPathURL(*list, folder);
    }

    CloudTestServer server;
    std::string destinationId;
};

class CloudUploadToBoth : public CloudUpload,
                          public ::testing::WithParamInterface<CloudTestService> {};

TEST_P(CloudUploadToBoth, FilesAndFoldersArriveWholeInTheChosenFolderShallowestFirst) {
    // 3 * 1024 * 1024 + 17 = 3145745 bytes: over three MiB, and not a multiple of 1024.
    const std::string big = randomBytes(3 * 1024 * 1024 + 17, 5);
    write("Docs/a.txt", "alpha");
    write("Docs/Sub/b.bin", big);
    write("top.txt", "top");
    write("empty.txt", "");
    write("skipped.txt", "not selected");
    // Only the records flagged true are selected. skipped.txt is listed but unselected, so it must
    // not reach the remote folder.
    manager().setItemsArray({folderRecord("", "Docs", true), fileRecord("", "top.txt", true),
                             fileRecord("", "empty.txt", true), fileRecord("", "skipped.txt")});
    // A snapshot of the local documents shows that uploading leaves them untouched.
    const auto before = tree(documents());

    uploadSelectionTo(destination(GetParam()));
    // At half of kUploadStartDelay the job has not begun, because it waits for the list's
    // dismissal.
    time.runFor(FileUtilsManager::kUploadStartDelay / 2);
    EXPECT_FALSE(manager().isProcessing());  // the list is still on its way out
    ASSERT_TRUE(time.runUntil([] { return dialog() != nullptr; }, 5));
    EXPECT_EQ(dialog()->titleLabel()->text(), "Uploading");
    // The dialog is kept here because dialog() returns null once the jobs end, and its final
    // progress is checked afterwards.
    const auto shown = dialog();
    ASSERT_TRUE(waitForJobs());

    // Both folder levels appear with empty values, and the empty file maps to "" bytes: nothing
    // selected is dropped for being empty.
    std::map<std::string, std::string> expected{{"Docs/", ""},      {"Docs/a.txt", "alpha"},
                                                {"Docs/Sub/", ""},  {"Docs/Sub/b.bin", big},
                                                {"top.txt", "top"}, {"empty.txt", ""}};
    EXPECT_EQ(remoteTree(GetParam()), expected);
    EXPECT_EQ(shown->totalProgressView()->progress(), 1.0);
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_FALSE(dialog());
    EXPECT_EQ(tree(documents()), before);  // nothing here changed

    // Shallowest first: the top-level files went before anything inside a folder.
    std::vector<std::string> uploadedNames;
    // Each file's upload is counted once, by its finishing request: upload_session/finish for
    // Dropbox, the upload endpoint for Drive. The apiArg is used when present, since it carries
    // the Dropbox path.
    for (const auto& request : server.requests())
        if (request.method == "POST" && (request.path.ends_with("upload_session/finish") ||
                                         request.path == "/google/api/upload/drive/v3/files"))
            uploadedNames.push_back(request.apiArg.empty() ? request.path : request.apiArg);
    // Four files are counted: top.txt, empty.txt and the two inside Docs. Folders make no upload
    // request.
    ASSERT_EQ(uploadedNames.size(), 4u);
    // The order is checked by path only for Dropbox, where apiArg names the target. Index 2 is
    // left unchecked.
    if (GetParam() == CloudTestService::Dropbox) {
        EXPECT_NE(uploadedNames[0].find("/Dest/top.txt"), std::string::npos);
        EXPECT_NE(uploadedNames[1].find("/Dest/empty.txt"), std::string::npos);
        EXPECT_NE(uploadedNames[3].find("/Dest/Docs/Sub/b.bin"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Services, CloudUploadToBoth,
                         ::testing::Values(CloudTestService::Dropbox, CloudTestService::Drive),
                         cloudTestServiceName);

// The 403 on the Drive folder-creation POST makes Docs fail. The test expects its whole subtree to
// be listed in the report and not uploaded, while Other and top.txt still arrive.
TEST_F(CloudUpload, AFolderThatCannotBeMadeTakesItsEntriesAlongIntoTheReport) {
    write("Docs/a.txt", "alpha");
    write("Docs/Sub/b.txt", "beta");
    write("Other/c.txt", "gamma");
    write("top.txt", "top");
    manager().setItemsArray({folderRecord("", "Docs", true), folderRecord("", "Other", true),
                             fileRecord("", "top.txt", true)});
    CloudFault refused = CloudFault::withStatus(403, "/google/api/drive/v3/files");
    refused.method = "POST";
    server.addFault(refused);  // the first folder made: Docs

    uploadSelectionTo(destination(CloudTestService::Drive));
    ASSERT_TRUE(time.runUntil([] { return manager().isProcessing(); }, 5));
    ASSERT_TRUE(waitForJobs());

    std::map<std::string, std::string> expected{
        {"Other/", ""}, {"Other/c.txt", "gamma"}, {"top.txt", "top"}};
    EXPECT_EQ(remoteTree(CloudTestService::Drive), expected);
    // Listing the account's root shows only Dest, so a failed folder's entries did not land one
    // level up.
    std::set<std::string> everywhere;  // nothing went to the account's top folder either
    for (const auto& item : server.driveChildren("root")) everywhere.insert(item.name);
    EXPECT_EQ(everywhere, std::set<std::string>{"Dest"});
    const auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind(kUploadError, 0), 0u) << alerts[0];
    // Each failed entry sits on its own line, with folders ending in "/", followed by ": " and the
    // error.
    for (const char* entry : {"\nDocs/: ", "\nDocs/a.txt: ", "\nDocs/Sub/: ", "\nDocs/Sub/b.txt: "})
        EXPECT_NE(alerts[0].find(entry), std::string::npos) << entry;
}

TEST_F(CloudUpload, FailedFilesMakeOneReportAndTheOthersStillGo) {
    write("a.txt", "a");
    write("b.txt", "b");
    write("c.txt", "c");
    manager().setItemsArray({fileRecord("", "a.txt", true), fileRecord("", "b.txt", true),
                             fileRecord("", "c.txt", true)});
    // The test expects this 409 on the finish call to hit a.txt and b.txt, while c.txt goes
    // through.
    server.addFault(
        CloudFault::withStatus(409, "/dropbox/content/2/files/upload_session/finish", 2));

    uploadSelectionTo(destination(CloudTestService::Dropbox));
    ASSERT_TRUE(time.runUntil([] { return manager().isProcessing(); }, 5));
    ASSERT_TRUE(waitForJobs());

    EXPECT_EQ(remoteTree(CloudTestService::Dropbox),
              (std::map<std::string, std::string>{{"c.txt", "c"}}));
    const auto alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind(kUploadError, 0), 0u) << alerts[0];
    EXPECT_NE(alerts[0].find("\na.txt: "), std::string::npos);
    EXPECT_NE(alerts[0].find("\nb.txt: "), std::string::npos);
    // Files that arrived stay out of the report entirely.
    EXPECT_EQ(alerts[0].find("c.txt"), std::string::npos);
}

TEST_F(CloudUpload, CancelStopsTheRunningUploadWithoutAnErrorReport) {
    write("a.txt", "first");
    write("b.txt", "second");
    manager().setItemsArray({fileRecord("", "a.txt", true), fileRecord("", "b.txt", true)});
    // The service asks the client to come back much later: the upload is still running.
    server.addFault(CloudFault::tooManyRequests(300, "/google/api/upload/drive/v3/files"));

    uploadSelectionTo(destination(CloudTestService::Drive));
    // Waiting for exactly one upload request leaves the job stuck inside that request's long retry
    // wait when Cancel is pressed.
    ASSERT_TRUE(time.runUntil(
        [&] { return server.requestCount("/google/api/upload/drive/v3/files") == 1; }, 5));
    // Button 0 of the progress dialog is the one that cancels.
    ASSERT_TRUE(dialog() && dialog()->simulateButtonTap(0));
    ASSERT_TRUE(waitForJobs());
    // The only alert is the cancellation message; there is no upload error report for the
    // unfinished files.
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / Operation cancelled by user"});
    ASSERT_TRUE(time.runUntil(
        [] { return svc::CloudFileManager::sharedManager().operations().empty(); }, 5));
    EXPECT_TRUE(remoteTree(CloudTestService::Drive).empty());
    // The request count stays at one: after Cancel, neither a retry nor b.txt was sent.
    EXPECT_EQ(server.requestCount("/google/api/upload/drive/v3/files"), 1);
}

TEST_F(CloudUpload, TheAccountListPicksTheFolderAndItsCancelStartsNothing) {
    auto files = std::make_shared<FilesScreenController>();
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(files);
    window->makeKeyAndVisible();
    // The aliasing constructor shares ownership with files while pointing at its FileJobsScreen
    // side, so the manager holds the same screen the window shows.
    manager().setParentFilesViewController(std::shared_ptr<FileJobsScreen>(files, files.get()));
    const auto session = linkCloudAccount(server, CloudTestService::Dropbox);
    write("a.txt", "alpha");
    manager().setItemsArray({fileRecord("", "a.txt", true)});

    // The lambda returns the root of the navigation controller presented over files, or null when
    // nothing suitable is up.
    const auto presentedList = [&] {
        auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(files->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<TQFileServiceSessionListController>(
                                navigation->viewControllers().front())
                          : nullptr;
    };
    manager().uploadToCloud();
    time.runFor(1);
    auto list = presentedList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->folderSelectionMode());
    EXPECT_EQ(list->title(), "Select Destination Folder");
    ASSERT_TRUE(list->navigationItem()->leftBarButtonItem()->simulateTap());  // Cancel
    time.runFor(2);
    // Cancel closes the list and starts no job. Nothing at all reached the server, not even an
    // account listing.
    EXPECT_FALSE(files->presentedViewController());
    EXPECT_FALSE(manager().isProcessing());
    EXPECT_TRUE(server.requests().empty());

    manager().uploadToCloud();
    time.runFor(1);
    list = presentedList();
    ASSERT_TRUE(list);
    // Row 0 is the Dropbox account linked above, and tapping it pushes that account's folder list.
    ASSERT_TRUE(list->tableView()->simulateTapOnRowAtIndexPath({0, 0}));
    time.runFor(1);
    const auto folders = std::dynamic_pointer_cast<TQFileListViewController>(
        list->navigationController()->topViewController());
    ASSERT_TRUE(folders);
    // The test waits for the folder listing to be requested before pressing Select.
    ASSERT_TRUE(time.runUntil([&] { return !server.requests().empty(); }, 5));
    folders->navigationItem()->rightBarButtonItem()->simulateTap();  // Select: the top folder
    // Choosing a folder clears the list's delegate, so the list cannot report a second choice to
    // the manager.
    EXPECT_EQ(list->delegate(), nullptr);
    ASSERT_TRUE(time.runUntil([] { return manager().isProcessing(); }, 5));
    ASSERT_TRUE(waitForJobs());
    EXPECT_FALSE(files->presentedViewController());
    // With the top folder chosen, a.txt lands directly in the Dropbox root.
    EXPECT_EQ(TempHome::readFile(server.dropboxRoot() / "a.txt"), "alpha");
    EXPECT_TRUE(alertTexts().empty());
    // Clearing the root lets the window release the Files controller at the end of the test.
    window->setRootViewController(nullptr);
}

}  // namespace
}  // namespace corvanella::test
