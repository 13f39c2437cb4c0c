/*
 * Shows a grouped table built from a settings schema file, reading rows through a lazily created
 * reader and values through a shared settings store. Each row's type string decides how its cell
 * is built and what a tap does. Toggles, sliders and text fields write to the store through
 * changeValue, which posts a change notification. List, child-pane and class-named rows push
 * another screen, and child panes reuse a second instance of this class with the same store and
 * delegate. The delegate can supply custom cells, heights, header views and child screens.
 * Settings are written out on backgrounding, on termination and on dismissal, which Done or
 * navigation to a foreign screen triggers.
 */
#include "core/settings/OPTNAppSettingsViewController.h"

#include <algorithm>

#include "core/filestore/FileManager.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNSettingsCells.h"
#include "core/settings/OPTNValueListViewController.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TextMetrics.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using ui::localizedString;

// When the value stored under kFileSharingValueKey equals this text, the footer shows a localized
// Wi-Fi hint instead of the text itself.
constexpr const char* kNoWifiHint = "<no wifi>";
// Seconds reload() waits before reloading the table after the app returns to the foreground.
constexpr double kReloadDelay = 0.5;
// A header title is wrapped to the table's width less this, and padded by the header margin.
constexpr double kHeaderTitleInset = 38;
constexpr double kHeaderMargin = 15;
// The most the screen takes in a popover.
constexpr ui::Size kPopoverFit{320, 2000};

// The type string doubles as the reuse identifier. Only newly made cells get the white background.
std::shared_ptr<ui::TableViewCell> reusableCell(ui::TableView& table, const std::string& type,
                                                ui::TableViewCellStyle style) {
    auto cell = table.dequeueReusableCellWithIdentifier(type);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(style, type);
        cell->setBackgroundColor(ui::Color::whiteColor());
    }
    return cell;
}

// dynamic_pointer_cast yields null when a dequeued cell is of another class. A fresh cell of the
// wanted class is then made, so a cell of the wrong class is never returned.
template <class Cell>
std::shared_ptr<Cell> reusableSpecifierCell(ui::TableView& table, const std::string& type) {
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(type));
    if (!cell) {
        cell = OPTNSpecifierCell::make<Cell>(type);
        cell->setBackgroundColor(ui::Color::whiteColor());
    }
    return cell;
}

}  // namespace

OPTNAppSettingsViewController::OPTNAppSettingsViewController()
    : ViewController("OPTNAppSettingsView") {}

// Drops notification observers and pending delayed reloads tied to this object, and detaches the
// table, so nothing calls back into a destroyed controller.
OPTNAppSettingsViewController::~OPTNAppSettingsViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (mainTableView_) {
        mainTableView_->setDataSource(nullptr);
        mainTableView_->setDelegate(nullptr);
    }
}

void OPTNAppSettingsViewController::awakeFromNib() {
    ViewController::awakeFromNib();
    // A screen loaded from an interface file shows the credits footer and no Done button unless
    // its setters change that later.
    showCreditsFooter_ = true;
    showDoneButton_ = false;
}

void OPTNAppSettingsViewController::setFile(std::string file) {
    // Setting the same file while a reader exists does nothing. Otherwise the reader is dropped
    // and rebuilt from the new file on the next table query, and the table scrolls back to the
    // top.
    if (file == file_ && settingsReader_) return;
    file_ = std::move(file);
    settingsReader_.reset();
    if (mainTableView_) {
        mainTableView_->setContentOffset({0, 0});
        mainTableView_->reloadData();
    }
}

const OPTNSettingsReader& OPTNAppSettingsViewController::settingsReader() {
    // The reader is built on first use and kept until setFile changes the file.
    if (!settingsReader_) settingsReader_.emplace(file_);
    return *settingsReader_;
}

const std::shared_ptr<OPTNSettingsStore>& OPTNAppSettingsViewController::settingsStore() {
    // A store is made here only when none was set. This is how a child pane ends up sharing its
    // parent's store.
    if (!settingsStore_) settingsStore_ = std::make_shared<OPTNSettingsStore>();
    return settingsStore_;
}

// --- Footers and reloading ---

std::string OPTNAppSettingsViewController::creditsString(const std::string& version,
                                                         std::int64_t totalBytes,
                                                         std::int64_t freeBytes) {
    // A zero total gives 0% instead of a division by zero. For example, 25 free of 100 bytes
    // prints 75 used, 25 free and "(25.00%)".
    const double freePercent =
        totalBytes != 0 ? double(freeBytes) / double(totalBytes) * 100.0 : 0.0;
    return fnd::formatString("Version: %@\nUsed Disk Space: %@\nFree Disk Space: %@ (%.2f%%)",
                             {version, FileManager::convertBytesToString(totalBytes - freeBytes),
                              FileManager::convertBytesToString(freeBytes), freePercent});
}

void OPTNAppSettingsViewController::refreshDiskSpaceString() {
    // Recomputed on every viewWillAppear, so the last section's footer shows current disk figures.
    kOPTNCredits_ = creditsString(UtilitiesManager::currentAppVersionString(),
                                  FileManager::getTotalDiskSpaceInBytes(),
                                  FileManager::getTotalFreeDiskSpaceInBytes());
}

void OPTNAppSettingsViewController::reload() {
    auto self = std::static_pointer_cast<OPTNAppSettingsViewController>(shared_from_this());
    // The delayed reload is tied to this object, so cancelPreviousPerformRequests in
    // viewWillDisappear and the destructor drops it before it runs.
    fnd::RunLoop::main().performAfterDelay(
        this, "reloadData", kReloadDelay,
        [this] {
            if (mainTableView_) mainTableView_->reloadData();
        },
        {}, self);
}

void OPTNAppSettingsViewController::reloadShareWifiSection() {
    // Skipped when there is no table or the schema has too few sections, since that section index
    // would not exist.
    if (!mainTableView_ || kShareWifiSection >= mainTableView_->numberOfSections()) return;
    mainTableView_->reloadSectionsWithRowAnimation({kShareWifiSection},
                                                   ui::TableViewRowAnimation::None);
}

void OPTNAppSettingsViewController::synchronizeSettings() {
    settingsStore()->synchronize();
}

void OPTNAppSettingsViewController::dismiss() {
    synchronizeSettings();
    // Clearing the navigation delegate stops later navigation from reaching
    // navigationControllerWillShowViewControllerAnimated, which would call dismiss again.
    if (auto* navigation = navigationController()) navigation->setDelegate(nullptr);
    if (delegate_) delegate_->settingsViewControllerDidEnd(*this);
}

// --- Screen life ---

void OPTNAppSettingsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The table fills the view and resizes with it, and the controller serves as both its data
    // source and its delegate.
    mainTableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    mainTableView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                        ui::kViewAutoresizingFlexibleHeight);
    mainTableView_->setDataSource(this);
    mainTableView_->setDelegate(this);
    if (UtilitiesManager::sharedInstance().is_iPad())
        mainTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLineEtched);
    view()->addSubview(mainTableView_);
}

void OPTNAppSettingsViewController::viewWillAppear(bool animated) {
    refreshDiskSpaceString();
    mainTableView_->reloadData();
    // In a popover: what fits into a phone's width and 2000 points, the rows' own height.
    setPreferredContentSize(
        {kPopoverFit.width, std::min(mainTableView_->contentSize().height, kPopoverFit.height)});
    mainTableView_->setTableHeaderView(nullptr);
    // Becoming the navigation delegate is what lets a move to a foreign screen end the settings
    // session.
    if (auto* navigation = navigationController()) navigation->setDelegate(this);
    if (showDoneButton_) {
        auto self = std::static_pointer_cast<OPTNAppSettingsViewController>(shared_from_this());
        std::weak_ptr<OPTNAppSettingsViewController> weak = self;
        navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Done, [weak](auto&) {
                if (auto screen = weak.lock()) screen->dismiss();
            }));
    }
    if (title().empty()) setTitle(localizedString("Settings"));
    // On an animated return from a pushed screen, the row that opened it is briefly selected and
    // then faded out. The remembered path is cleared either way.
    if (currentIndexPath_ && animated) {
        mainTableView_->selectRowAtIndexPathAnimatedScrollPosition(
            *currentIndexPath_, false, ui::TableViewScrollPosition::None);
        mainTableView_->deselectRowAtIndexPathAnimated(*currentIndexPath_, true);
    }
    currentIndexPath_.reset();
    ViewController::viewWillAppear(animated);
}

void OPTNAppSettingsViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Observers are added on every appearance and removed in viewDidDisappear and the destructor,
    // so they are active only while the screen is shown.
    center.addObserver(this, ui::kApplicationDidEnterBackgroundNotification,
                       [this](const fnd::Notification&) { synchronizeSettings(); });
    center.addObserver(this, ui::kApplicationWillEnterForegroundNotification,
                       [this](const fnd::Notification&) { reload(); });
    center.addObserver(this, ui::kApplicationWillTerminateNotification,
                       [this](const fnd::Notification&) { synchronizeSettings(); });
}

void OPTNAppSettingsViewController::viewWillDisappear(bool animated) {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    ViewController::viewWillDisappear(animated);
}

void OPTNAppSettingsViewController::viewDidDisappear(bool animated) {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    const auto* navigation = navigationController();
    // The open text field loses focus only when there is no navigation controller or it has no
    // delegate. That is the case after dismiss or after a delegate-supplied child screen was
    // pushed, but not after opening a value list.
    if (!navigation || !navigation->delegate()) {
        if (auto field = currentFirstResponder_.lock()) field->resignFirstResponder();
    }
    ViewController::viewDidDisappear(animated);
}

ui::InterfaceOrientationMask OPTNAppSettingsViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

// --- Table ---

std::size_t OPTNAppSettingsViewController::numberOfSectionsInTableView(ui::TableView&) {
    return settingsReader().numberOfSections();
}

std::size_t OPTNAppSettingsViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                          std::size_t section) {
    return settingsReader().numberOfRowsForSection(section);
}

std::optional<std::string> OPTNAppSettingsViewController::tableViewTitleForHeaderInSection(
    ui::TableView&, std::size_t section) {
    std::string title = settingsReader().titleForSection(section);
    // An empty schema title means the section has no header title.
    if (title.empty()) return std::nullopt;
    return title;
}

std::optional<std::string> OPTNAppSettingsViewController::tableViewTitleForFooterInSection(
    ui::TableView&, std::size_t section) {
    const std::string footer = settingsReader().footerTextForSection(section);
    // The last section carries the credits, after any footer text and a blank line. This branch
    // wins over the Wi-Fi hint when the sharing section is also the last one.
    if (showCreditsFooter_ && section + 1 == settingsReader().numberOfSections())
        return footer.empty() ? kOPTNCredits_ : footer + "\n\n" + kOPTNCredits_;
    // Only a root screen shows the file-sharing hint in its sharing section. The hint comes from
    // the store, not from the schema footer.
    if (section == kShareWifiSection && !isNotRootViewController_) {
        const std::string hint = settingsStore()->stringForKey(kFileSharingValueKey);
        if (hint.empty()) return std::nullopt;
        if (hint == kNoWifiHint)
            return localizedString(
                "You need to be connected to a Wifi network to share your files");
        return hint;
    }
    if (footer.empty()) return std::nullopt;
    return footer;
}

std::optional<double> OPTNAppSettingsViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    const OPTNSchemaRow* specifier = settingsReader().specifierForIndexPath(indexPath);
    // Only custom-view rows, and only when a delegate is set, get a delegate-chosen height.
    // nullopt leaves the table's default height.
    if (!specifier || specifier->type() != kOPTNCustomViewSpecifier || !delegate_)
        return std::nullopt;
    return delegate_->tableViewHeightForSpecifier(table, *specifier);
}

std::optional<double> OPTNAppSettingsViewController::tableViewHeightForHeaderInSection(
    ui::TableView& table, std::size_t section) {
    const std::string key = settingsReader().keyForSection(section);
    // The delegate's header height counts only when it is present and nonzero; otherwise the
    // height is measured from the title.
    if (delegate_ && !key.empty()) {
        const auto height = delegate_->tableViewHeightForHeaderForKey(table, key);
        if (height && *height != 0) return height;
    }
    const std::string title = settingsReader().titleForSection(section);
    if (title.empty()) return 0.0;
    // For example, a 358-point-wide table wraps the bold title at 320 points and adds 15 to the
    // measured height. A table narrower than 38 points wraps at width 0.
    const ui::Size size = ui::sizeOfTextConstrainedToSize(
        title, ui::Font::boldSystemFontOfSize(ui::Font::labelFontSize()),
        {std::max(0.0, table.bounds().width() - kHeaderTitleInset), 0});
    return size.height + kHeaderMargin;
}

std::shared_ptr<ui::View> OPTNAppSettingsViewController::tableViewViewForHeaderInSection(
    ui::TableView& table, std::size_t section) {
    const std::string key = settingsReader().keyForSection(section);
    // Uses the same rule as the height method, so a custom header view is requested only when the
    // delegate gave it a nonzero height.
    if (!delegate_ || key.empty()) return nullptr;
    const auto height = delegate_->tableViewHeightForHeaderForKey(table, key);
    if (!height || *height == 0) return nullptr;
    return delegate_->tableViewViewForHeaderForKey(table, key);
}

fnd::Value OPTNAppSettingsViewController::storedOrDefault(const OPTNSchemaRow& specifier) {
    fnd::Value stored = settingsStore()->objectForKey(specifier.key());
    // A null stored value falls back to the schema's default.
    return stored.isNull() ? specifier.defaultValue() : stored;
}

std::shared_ptr<ui::TableViewCell> OPTNAppSettingsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    const OPTNSchemaRow* specifier = settingsReader().specifierForIndexPath(indexPath);
    // An index path with no schema row gets a plain default cell under the empty identifier.
    if (!specifier) return reusableCell(table, "", ui::TableViewCellStyle::Default);
    return cellForSpecifier(table, *specifier);
}

std::shared_ptr<ui::TableViewCell> OPTNAppSettingsViewController::cellForSpecifier(
    ui::TableView& table, const OPTNSchemaRow& specifier) {
    const std::string type = specifier.type();
    const std::string key = specifier.key();
    const std::string title = localizedString(specifier.title());

    if (type == kOPTNCustomViewSpecifier && delegate_) {
        // When the delegate returns no cell, the custom row falls through to the plain title cell
        // at the end.
        if (auto cell = delegate_->tableViewCellForSpecifier(table, specifier)) return cell;
    }
    if (type == kPSToggleSwitchSpecifier) {
        auto cell = reusableSpecifierCell<OPTNPSToggleSwitchSpecifierViewCell>(table, type);
        cell->setKey(key);
        cell->textLabel()->setText(title);
        cell->toggle()->setOn(specifier.isOnForValue(settingsStore()->objectForKey(key)));
        // The old action is removed before the new one is added. Without this, a reused cell would
        // fire once for each earlier configuration, possibly for another row's specifier.
        cell->toggle()->removeTargetActionForControlEvents(this, ui::kControlEventValueChanged);
        cell->toggle()->addTargetActionForControlEvents(
            this,
            [this, specifier](ui::Control& control) {
                toggledValue(specifier, static_cast<ui::Switch&>(control).on());
            },
            ui::kControlEventValueChanged);
        return cell;
    }
    if (type == kPSMultiValueSpecifier || type == kPSTitleValueSpecifier) {
        auto cell = reusableCell(table, type, ui::TableViewCellStyle::Value1);
        cell->textLabel()->setText(title);
        const fnd::Value value = storedOrDefault(specifier);
        // Multi-value rows, and title-value rows with several values or titles, show the title
        // matching the value, or nothing if none matches. Other title-value rows show the raw
        // value as text.
        const bool throughTitles =
            type == kPSMultiValueSpecifier || specifier.hasMultipleValuesOrTitles();
        const auto valueTitle = throughTitles ? specifier.titleForValue(value) : std::nullopt;
        cell->detailTextLabel()->setText(valueTitle      ? *valueTitle
                                         : throughTitles ? std::string()
                                                         : value.stringValue());
        const bool isList = type == kPSMultiValueSpecifier;
        cell->setAccessoryType(isList ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                      : ui::TableViewCellAccessoryType::None);
        // Only list rows take taps; title-value rows are for display only.
        cell->setUserInteractionEnabled(isList);
        cell->setSelectionStyle(isList ? ui::TableViewCellSelectionStyle::Default
                                       : ui::TableViewCellSelectionStyle::None);
        return cell;
    }
    if (type == kPSTextFieldSpecifier) {
        auto cell = reusableSpecifierCell<OPTNPSTextFieldSpecifierViewCell>(table, type);
        cell->setKey(key);
        cell->label()->setText(title);
        const auto& field = cell->textField();
        field->setText(storedOrDefault(specifier).stringValue());
        field->setSecureTextEntry(specifier.isSecure());
        field->setKeyboardType(specifier.keyboardType());
        field->setAutocapitalizationType(specifier.autocapitalizationType());
        // Secure fields never autocorrect, whatever the schema requests.
        field->setAutocorrectionType(specifier.isSecure() ? ui::TextAutocorrectionType::No
                                                          : specifier.autoCorrectionType());
        field->setDelegate(this);
        field->removeTargetActionForControlEvents(this, ui::kControlEventEditingChanged);
        field->addTargetActionForControlEvents(
            this,
            [this, key](ui::Control& control) {
                // Every edit writes the field's whole current text to the store right away.
                _textChanged(key, static_cast<ui::TextField&>(control).text());
            },
            ui::kControlEventEditingChanged);
        return cell;
    }
    if (type == kPSSliderSpecifier) {
        auto cell = reusableSpecifierCell<OPTNPSSliderSpecifierViewCell>(table, type);
        cell->setKey(key);
        // Image names resolve to files through the reader. An empty name or an unresolved path
        // leaves that slot without an image.
        const auto imageAt = [&](const std::string& name) -> std::shared_ptr<ui::Image> {
            if (name.empty()) return nullptr;
            const auto path = settingsReader().pathForImageNamed(name);
            return path ? ui::Image::imageWithContentsOfFile(*path) : nullptr;
        };
        cell->minImage()->setImage(imageAt(specifier.minimumValueImage()));
        cell->maxImage()->setImage(imageAt(specifier.maximumValueImage()));
        const auto& slider = cell->slider();
        slider->setMinimumValue(specifier.minimumValue());
        slider->setMaximumValue(specifier.maximumValue());
        slider->setValue(storedOrDefault(specifier).doubleValue());
        slider->removeTargetActionForControlEvents(this, ui::kControlEventValueChanged);
        slider->addTargetActionForControlEvents(
            this,
            [this, key](ui::Control& control) {
                sliderChangedValue(key, static_cast<ui::Slider&>(control).value());
            },
            ui::kControlEventValueChanged);
        cell->setNeedsLayout();
        return cell;
    }
    if (type == kPSChildPaneSpecifier || type == kOPTNOpenURLSpecifier ||
        type == kOPTNMailComposeSpecifier) {
        auto cell = reusableCell(table, type, ui::TableViewCellStyle::Value1);
        cell->textLabel()->setText(title);
        cell->detailTextLabel()->setText(
            type == kPSChildPaneSpecifier ? std::string() : specifier.defaultValue().stringValue());
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    // Every other type, button rows included, becomes a plain title cell, centred only for
    // buttons.
    auto cell = reusableCell(table, type, ui::TableViewCellStyle::Default);
    cell->textLabel()->setText(title);
    cell->textLabel()->setTextAlignment(type == kOPTNButtonSpecifier ? ui::TextAlignment::Center
                                                                     : ui::TextAlignment::Left);
    return cell;
}

std::optional<ui::IndexPath> OPTNAppSettingsViewController::tableViewWillSelectRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    const OPTNSchemaRow* specifier = settingsReader().specifierForIndexPath(indexPath);
    if (!specifier) return std::nullopt;
    const std::string type = specifier->type();
    // Tapping a text-field row focuses its field instead of selecting the row.
    if (type == kPSTextFieldSpecifier) {
        if (auto cell = std::dynamic_pointer_cast<OPTNPSTextFieldSpecifierViewCell>(
                table.cellForRowAtIndexPath(indexPath)))
            cell->textField()->becomeFirstResponder();
        return std::nullopt;
    }
    // Returning nullopt makes these display-only or in-cell-control rows unselectable.
    if (type == kPSToggleSwitchSpecifier || type == kPSTitleValueSpecifier ||
        type == kPSSliderSpecifier || type == kOPTNCustomViewSpecifier)
        return std::nullopt;
    return indexPath;
}

void OPTNAppSettingsViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    const OPTNSchemaRow* found = settingsReader().specifierForIndexPath(indexPath);
    if (!found) return;
    const OPTNSchemaRow specifier = *found;  // the reader may change under the calls below
    const std::string type = specifier.type();
    if (type == kPSMultiValueSpecifier) {
        openValueList(specifier, indexPath);
    } else if (type == kPSChildPaneSpecifier) {
        openChildPane(specifier, indexPath);
    } else if (type == kOPTNOpenURLSpecifier) {
        table.deselectRowAtIndexPathAnimated(indexPath, true);
        // The row's file value serves as the URL to open.
        ui::Application::sharedApplication().openURL(specifier.file());
    } else if (type == kOPTNButtonSpecifier) {
        table.deselectRowAtIndexPathAnimated(indexPath, true);
        if (delegate_) delegate_->settingsViewControllerButtonTappedForKey(*this, specifier.key());
    } else if (type == kOPTNMailComposeSpecifier) {
        table.deselectRowAtIndexPathAnimated(indexPath, true);
        // Mail rows lead only to this alert here.
        showMailNotConfiguredAlert();
    } else {
        table.deselectRowAtIndexPathAnimated(indexPath, true);
    }
}

void OPTNAppSettingsViewController::showMailNotConfiguredAlert() {
    auto alert = std::make_shared<ui::AlertView>(
        localizedString("Mail not configured"),
        localizedString("This device is not configured for sending Email. Please configure the "
                        "Mail settings in the Settings app."),
        nullptr, localizedString("OK"));
    alert->show();
}

void OPTNAppSettingsViewController::push(std::shared_ptr<ui::ViewController> controller) {
    // Without a navigation controller, nothing is pushed.
    if (auto* navigation = navigationController())
        navigation->pushViewControllerAnimated(std::move(controller), true);
}

void OPTNAppSettingsViewController::openValueList(const OPTNSchemaRow& specifier,
                                                  const ui::IndexPath& indexPath) {
    // A single value-list screen is created once and reused for every list row, reset to the
    // tapped row each time.
    if (!valuesViewController_)
        valuesViewController_ = std::make_shared<OPTNValueListViewController>();
    valuesViewController_->setCurrentRow(specifier);
    valuesViewController_->setSettingsStore(settingsStore());
    currentIndexPath_ = indexPath;
    push(valuesViewController_);
}

void OPTNAppSettingsViewController::openChildPane(const OPTNSchemaRow& specifier,
                                                  const ui::IndexPath& indexPath) {
    // A child screen is chosen in this order: the delegate's own screen, then the first view
    // controller in the interface file named by the row's class, then a settings pane for the
    // row's file. A row with none of these is just deselected.
    if (delegate_) {
        if (auto screen = delegate_->viewControllerForForSpecifier(specifier)) {
            currentIndexPath_ = indexPath;
            // Clearing the navigation delegate keeps this push, to a screen that is neither a
            // settings pane nor a value list, from dismissing settings.
            if (auto* navigation = navigationController()) navigation->setDelegate(nullptr);
            push(std::move(screen));
            return;
        }
    }
    // A screen named by its class comes from the interface file of that name.
    if (const std::string name = specifier.viewControllerClass(); !name.empty()) {
        for (const auto& object : ui::Nib::load(name, nullptr)) {
            if (auto screen = std::dynamic_pointer_cast<ui::ViewController>(object)) {
                currentIndexPath_ = indexPath;
                push(std::move(screen));
                return;
            }
        }
    }
    if (specifier.file().empty()) {
        mainTableView_->deselectRowAtIndexPathAnimated(indexPath, true);
        return;
    }
    // The child pane is made once with this screen's store and delegate, so its edits land in the
    // same store. Its file, title and flags are set anew on each open.
    if (!childPaneViewController_) {
        childPaneViewController_ = std::make_shared<OPTNAppSettingsViewController>();
        childPaneViewController_->setShowDoneButton(false);
        childPaneViewController_->setSettingsStore(settingsStore());
        childPaneViewController_->setDelegate(delegate_);
    }
    childPaneViewController_->setFile(specifier.file());
    childPaneViewController_->setTitle(localizedString(specifier.title()));
    childPaneViewController_->setShowCreditsFooter(false);
    childPaneViewController_->setIsNotRootViewController(true);
    currentIndexPath_ = indexPath;
    push(childPaneViewController_);
}

// --- Value changes ---

void OPTNAppSettingsViewController::changeValue(const std::string& key, const fnd::Value& value) {
    const auto& store = settingsStore();
    store->setObjectForKey(value, key);
    // The posted value is read back from the store after the write. The key serves as both the
    // notification object and the user-info key.
    const fnd::Value stored = store->objectForKey(key);
    fnd::NotificationCenter::defaultCenter().postNotificationName(kAppSettingChangedNotification,
                                                                  key, {{key, stored}});
}

void OPTNAppSettingsViewController::toggledValue(const OPTNSchemaRow& specifier, bool on) {
    const fnd::Value& chosen = on ? specifier.trueValue() : specifier.falseValue();
    // When the schema gives no value for the chosen state, a plain boolean is stored.
    changeValue(specifier.key(), chosen.isNull() ? fnd::Value(on) : chosen);
}

void OPTNAppSettingsViewController::sliderChangedValue(const std::string& key, double value) {
    // Rounding through float stores the value at float precision; for example, 0.1 is stored as
    // 0.100000001490116….
    changeValue(key, static_cast<double>(static_cast<float>(value)));
}

void OPTNAppSettingsViewController::_textChanged(const std::string& key, const std::string& text) {
    changeValue(key, text);
}

// --- Text fields and navigation ---

void OPTNAppSettingsViewController::textFieldDidBeginEditing(ui::TextField& field) {
    // Kept as a weak pointer so viewDidDisappear can drop the keyboard without keeping the field
    // alive.
    currentFirstResponder_ = std::static_pointer_cast<ui::TextField>(field.shared_from_this());
}

bool OPTNAppSettingsViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    currentFirstResponder_.reset();
    return true;
}

void OPTNAppSettingsViewController::navigationControllerWillShowViewControllerAnimated(
    ui::NavigationController&, ui::ViewController& shown, bool) {
    // Moving to another settings pane or to a value list keeps the session open. Any other screen
    // counts as leaving settings and ends it.
    if (dynamic_cast<OPTNAppSettingsViewController*>(&shown) ||
        dynamic_cast<OPTNValueListViewController*>(&shown))
        return;
    dismiss();
}

}  // namespace corvanella
