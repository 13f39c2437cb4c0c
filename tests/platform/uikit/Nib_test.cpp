/*
 * Registers factories under a file name and checks that a cell is picked from a file's objects by
 * class and reuse identifier, and that the main interface file's factory can set up the
 * application before it finishes launching.
 */
#include "platform/uikit/Nib.h"

#include <gtest/gtest.h>

#include "platform/uikit/Application.h"

namespace platform::ui {
namespace {

class FolderCell : public TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    void awakeFromNib() override { woken = true; }
    bool woken = false;
};

TEST(Nib, ACellComesFromItsFileByClassAndReuseIdentifier) {
    // The factory gets nullptr as owner for a cell; of its four objects only the last is both a
    // FolderCell and carries the asked reuse identifier, so the plain cell with that identifier
    // and the FolderCell named "Other" are passed over.
    Nib::registerFactory("FolderPickerTablelViewCell", [](fnd::Object* owner) -> Nib::Objects {
        EXPECT_EQ(owner, nullptr);
        return {std::make_shared<View>(),
                std::make_shared<TableViewCell>(TableViewCellStyle::Default,
                                                "FolderPickerTablelViewCell"),
                std::make_shared<FolderCell>(TableViewCellStyle::Default, "Other"),
                std::make_shared<FolderCell>(TableViewCellStyle::Default,
                                             "FolderPickerTablelViewCell")};
    });
    const auto cell =
        Nib::loadCell<FolderCell>("FolderPickerTablelViewCell", "FolderPickerTablelViewCell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "FolderPickerTablelViewCell");
    // awakeFromNib has run on the chosen cell.
    EXPECT_TRUE(cell->woken);
    EXPECT_EQ(Nib::loadCell<FolderCell>("FolderPickerTablelViewCell", "Missing"), nullptr);
    EXPECT_EQ(Nib::loadCell("NoSuchFile", "FolderPickerTablelViewCell"), nullptr);
}

TEST(Nib, TheMainInterfaceFileSetsUpTheApplicationBeforeItLaunches) {
    class Delegate : public ApplicationDelegate {
      public:
        bool applicationDidFinishLaunchingWithOptions(Application&,
                                                      const fnd::Value::Dictionary&) override {
            launched = true;
            return true;
        }
        bool launched = false;
    } delegate;
    Nib::registerFactory("MainWindow", [&](fnd::Object* owner) -> Nib::Objects {
        // The owner is the application, so the delegate is in place before launching calls it.
        static_cast<Application*>(owner)->setDelegate(&delegate);
        return {};
    });
    auto& app = Application::sharedApplication();
    EXPECT_TRUE(app.startWithMainInterfaceFile("MainWindow"));
    EXPECT_TRUE(delegate.launched);
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    // The application outlives this test, so the local delegate is detached before it goes away.
    app.setDelegate(nullptr);
}

}  // namespace
}  // namespace platform::ui
