#pragma once
// The settings screen: a table of the settings built from the settings schema. It draws each
// row by its specifier's type, writes every change to the settings store and announces it with
// "kAppSettingChanged" (object the key, user info {key: new value}), opens value lists and
// child panes, and hands action rows and panes that name a screen to its delegate, the settings
// service. Under its last section it shows the version and the disk space; under section 3 of
// the root pane, the Wi-Fi sharing hint. On a tablet its separators are single etched lines; in a
// popover it takes a phone's width and its rows' height, 2000 points at most.
//
// The root instance comes from the main interface file (no Done button); instances made by code
// show a Done button. Child panes and the value list are made once and reused. Main thread
// only; reloadShareWifiSection is handed to the main thread by callers on other threads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/settings/OPTNSettingsReader.h"
#include "core/settings/OPTNSettingsStore.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"

namespace corvanella {

class OPTNAppSettingsViewController;
class OPTNValueListViewController;

// The settings screen's delegate. Only settingsViewControllerDidEnd must be answered.
class OPTNSettingsDelegate {
  public:
    virtual ~OPTNSettingsDelegate() = default;
    // The screen was closed (its Done button, or a screen of another kind pushed above it).
    virtual void settingsViewControllerDidEnd(OPTNAppSettingsViewController& sender) = 0;
    // A section header of the delegate's own, by the section group's key; the view is used only
    // when the height is given and not 0.
    virtual std::optional<double> tableViewHeightForHeaderForKey(platform::ui::TableView&,
                                                                 const std::string&) {
        return std::nullopt;
    }
    virtual std::shared_ptr<platform::ui::View> tableViewViewForHeaderForKey(
        platform::ui::TableView&, const std::string&) {
        return nullptr;
    }
    // Rows of the type "OPTNCustomViewSpecifier".
    virtual std::optional<double> tableViewHeightForSpecifier(platform::ui::TableView&,
                                                              const OPTNSchemaRow&) {
        return std::nullopt;
    }
    virtual std::shared_ptr<platform::ui::TableViewCell> tableViewCellForSpecifier(
        platform::ui::TableView&, const OPTNSchemaRow&) {
        return nullptr;
    }
    // The screen for a child pane, asked before the settings screen builds the pane itself.
    virtual std::shared_ptr<platform::ui::ViewController> viewControllerForForSpecifier(
        const OPTNSchemaRow&) {
        return nullptr;
    }
    // An action row ("OPTNButtonSpecifier") was tapped.
    virtual void settingsViewControllerButtonTappedForKey(OPTNAppSettingsViewController&,
                                                          const std::string&) {}
};

class OPTNAppSettingsViewController : public platform::ui::ViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public platform::ui::TextFieldDelegate,
                                      public platform::ui::NavigationControllerDelegate {
  public:
    // The section of the root pane that holds the Wi-Fi sharing rows.
    static constexpr std::size_t kShareWifiSection = 3;

    // Made by code: the credits footer and a Done button.
    OPTNAppSettingsViewController();
    ~OPTNAppSettingsViewController() override;
    // Made by the main interface file: no Done button.
    void awakeFromNib() override;

    OPTNSettingsDelegate* delegate() const { return delegate_; }
    void setDelegate(OPTNSettingsDelegate* delegate) { delegate_ = delegate; }

    // The schema file's base name ("Root" unless set). A new file makes a new reader and
    // scrolls the table to the top.
    const std::string& file() const { return file_; }
    void setFile(std::string file);
    const OPTNSettingsReader& settingsReader();
    const std::shared_ptr<OPTNSettingsStore>& settingsStore();
    void setSettingsStore(std::shared_ptr<OPTNSettingsStore> store) {
        settingsStore_ = std::move(store);
    }

    bool showCreditsFooter() const { return showCreditsFooter_; }
    void setShowCreditsFooter(bool show) { showCreditsFooter_ = show; }
    bool showDoneButton() const { return showDoneButton_; }
    void setShowDoneButton(bool show) { showDoneButton_ = show; }
    bool isNotRootViewController() const { return isNotRootViewController_; }
    void setIsNotRootViewController(bool v) { isNotRootViewController_ = v; }

    // The footer of the last section: version, used and free disk space.
    const std::string& kOPTNCredits() const { return kOPTNCredits_; }
    void refreshDiskSpaceString();
    // "Version: ...\nUsed Disk Space: ...\nFree Disk Space: ... (...%)" for these figures.
    static std::string creditsString(const std::string& version, std::int64_t totalBytes,
                                     std::int64_t freeBytes);

    // The alert for a mail form on a device that cannot send mail (the headless screen never
    // can).
    static void showMailNotConfiguredAlert();

    // The table reloads 0.5 s later.
    void reload();
    // Section 3 reloads at once.
    void reloadShareWifiSection();
    void synchronizeSettings();
    // Synchronizes, stops being the navigation delegate and tells the delegate the screen ended.
    void dismiss();

    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    // The screens of child panes and value lists, once made.
    const std::shared_ptr<OPTNValueListViewController>& valuesViewController() const {
        return valuesViewController_;
    }
    const std::shared_ptr<OPTNAppSettingsViewController>& childPaneViewController() const {
        return childPaneViewController_;
    }

    // Screen life.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    // Table.
    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override;
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView&,
                                                                std::size_t section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::ui::TableView&,
                                                                std::size_t section) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(platform::ui::TableView& table,
                                                            std::size_t section) override;
    std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(
        platform::ui::TableView& table, std::size_t section) override;
    std::optional<platform::ui::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;

    // Text fields.
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    // Navigation.
    void navigationControllerWillShowViewControllerAnimated(platform::ui::NavigationController&,
                                                            platform::ui::ViewController& shown,
                                                            bool animated) override;

  private:
    std::shared_ptr<platform::ui::TableViewCell> cellForSpecifier(platform::ui::TableView& table,
                                                                  const OPTNSchemaRow& specifier);
    platform::fnd::Value storedOrDefault(const OPTNSchemaRow& specifier);
    // Writes the value, then announces the value now stored.
    void changeValue(const std::string& key, const platform::fnd::Value& value);
    void toggledValue(const OPTNSchemaRow& specifier, bool on);
    void sliderChangedValue(const std::string& key, double value);
    void _textChanged(const std::string& key, const std::string& text);
    void openValueList(const OPTNSchemaRow& specifier, const platform::ui::IndexPath& indexPath);
    void openChildPane(const OPTNSchemaRow& specifier, const platform::ui::IndexPath& indexPath);
    void push(std::shared_ptr<platform::ui::ViewController> controller);

    OPTNSettingsDelegate* delegate_ = nullptr;
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::optional<OPTNSettingsReader> settingsReader_;
    std::shared_ptr<OPTNSettingsStore> settingsStore_;
    std::string file_ = "Root";
    std::string kOPTNCredits_;
    bool showCreditsFooter_ = true;
    bool showDoneButton_ = true;
    bool isNotRootViewController_ = false;
    std::shared_ptr<OPTNValueListViewController> valuesViewController_;
    std::shared_ptr<OPTNAppSettingsViewController> childPaneViewController_;
    std::optional<platform::ui::IndexPath> currentIndexPath_;
    std::weak_ptr<platform::ui::TextField> currentFirstResponder_;
};

}  // namespace corvanella
