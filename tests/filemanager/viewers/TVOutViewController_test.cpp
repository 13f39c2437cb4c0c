#include "filemanager/viewers/TVOutViewController.h"

#include <gtest/gtest.h>

#include "core/filestore/FileManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/ScriptedEngine.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

class TVOutScreen : public ::testing::Test {
  protected:
    TVOutScreen() {
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        file->setName("movie notes.pdf");
        file->setFolderPath("Docs");
    }
    // Clears the root and shuts the shared web engine down, so no page outlives the test.
    ~TVOutScreen() override {
        window->setRootViewController(nullptr);
        platform::web::WebEngine::shutdownShared();
    }

    // Opened as the file info screen opens it.
    std::shared_ptr<TVOutViewController> open(bool tablet) {
        auto screen = std::make_shared<TVOutViewController>();
        screen->setFileItem(file);
        if (tablet) screen->reload();
        navigation->setDelegate(screen.get());
        navigation->pushViewControllerAnimated(screen, true);
        time.runFor(1);
        return screen;
    }

    test::VirtualTime time;
    std::shared_ptr<platform::web::ScriptedEngine> engine =
        platform::web::ScriptedEngine::install();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::ViewController> info = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::NavigationController> navigation =
        std::make_shared<ui::NavigationController>(info);
    std::shared_ptr<FileItem> file = std::make_shared<FileItem>();
};

TEST_F(TVOutScreen, ShowsTheFileAndEmptiesTheViewOnTheWayBack) {
    const auto screen = open(false);
    EXPECT_EQ(screen->title(), "movie notes.pdf");
    auto& page = *engine->lastPage();
    EXPECT_EQ(page.loads, std::vector<std::string>{
                              fnd::URL::fileURLWithPath(FileManager::getDocumentsFolderPath() +
                                                        "/Docs/movie notes.pdf")
                                  .absoluteString()});
    EXPECT_TRUE(page.loadsLocalFiles);
    EXPECT_EQ(navigation->delegate(), screen.get());
    EXPECT_EQ(screen->supportedInterfaceOrientations(), ui::kInterfaceOrientationMaskAll);

    ASSERT_TRUE(navigation->simulateBackButtonTap());
    // Emptied before the info screen shows again, and no longer the delegate.
    EXPECT_EQ(page.stopCount, 1);
    ASSERT_EQ(page.htmlLoads.size(), 1u);
    // The emptying page is based at the bundle's resource folder.
    EXPECT_EQ(page.htmlLoads[0].first, "<HTML> </HTML>");
    EXPECT_EQ(page.htmlLoads[0].second,
              fnd::URL::fileURLWithPath(fnd::Bundle::mainBundle().resourcePath()).absoluteString());
    EXPECT_EQ(navigation->delegate(), nullptr);
    time.runFor(1);
    EXPECT_EQ(navigation->topViewController(), info);
}

TEST_F(TVOutScreen, AHandedOverFileShowsFromItsOwnAddress) {
    file->setRemoteFileURL("file:///tmp/Inbox/movie%20notes.pdf");
    const auto screen = open(true);
    ASSERT_FALSE(engine->lastPage()->loads.empty());
    EXPECT_EQ(engine->lastPage()->loads.back(), "file:///tmp/Inbox/movie%20notes.pdf");
}

TEST_F(TVOutScreen, AReleasedScreenLeavesNoDelegateBehind) {
    {
        auto screen = open(false);
        navigation->setViewControllers({info});
    }
    time.runFor(1);
    EXPECT_EQ(navigation->delegate(), nullptr);
}

}  // namespace
}  // namespace corvanella
