#pragma once
// The small screen that names things for the Files screen: a new folder, a new name for a
// folder or a file (name and extension edited apart), or the name of a new ZIP archive. It only
// collects and checks the text; its delegate decides what is done with it and closes it.
// Made with the interface file "FileEditViewController" and pushed by its caller. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/views/FileEditTablelViewCell.h"
#include "filemanager/FileRecords.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class TableView;
}

namespace corvanella {

class FileEditViewController;

class FileEditViewControllerDelegate {
  public:
    virtual ~FileEditViewControllerDelegate() = default;
    virtual void fileEditViewControllerNewItemNameNewItemExtensionForItem(
        FileEditViewController& editor, const std::string& name, const std::string& extension,
        const FileRecord& item) = 0;
};

// The table's footer with its warning.
class FileEditNameFooterView : public platform::ui::View {
  public:
    static std::shared_ptr<FileEditNameFooterView> make();
    FileEditNameFooterView();
    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    void setLabel(std::shared_ptr<platform::ui::Label> label) { label_ = std::move(label); }

  private:
    std::shared_ptr<platform::ui::Label> label_;
};

class FileEditViewController : public platform::ui::ViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kNibName = "FileEditViewController";
    // 0: a new folder or a new name; 1: the name of a new ZIP archive.
    static constexpr std::int32_t kNameMode = 0;
    static constexpr std::int32_t kZipMode = 1;

    FileEditViewController();
    ~FileEditViewController() override;

    std::int32_t mode() const { return mode_; }
    void setMode(std::int32_t mode) { mode_ = mode; }
    // A record without a name stands for a new folder or a new archive.
    const std::optional<FileRecord>& item() const { return item_; }
    void setItem(std::optional<FileRecord> item) { item_ = std::move(item); }
    std::shared_ptr<FileEditViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FileEditViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<FileEditNameFooterView>& fileEditNameFooterView() const {
        return fileEditNameFooterView_;
    }
    const std::shared_ptr<platform::ui::TextField>& nameTextField() const { return nameTextField_; }
    const std::shared_ptr<platform::ui::TextField>& extensionTextField() const {
        return extensionTextField_;
    }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override;
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override {
        return 1;
    }
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<platform::ui::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return std::nullopt;
    }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }

    bool textFieldShouldReturn(platform::ui::TextField& field) override;

  private:
    bool editsFileName() const;

    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<FileEditNameFooterView> fileEditNameFooterView_;
    std::shared_ptr<platform::ui::TextField> nameTextField_;
    std::shared_ptr<platform::ui::TextField> extensionTextField_;
    std::int32_t mode_ = kNameMode;
    std::optional<FileRecord> item_;
    std::weak_ptr<FileEditViewControllerDelegate> delegate_;
};

}  // namespace corvanella
