/*
 * Tests the settings screen against schema files that each test writes. Every kind of row (switch,
 * value list, text field, slider, title-value, child pane, button, mail, URL) is shown and tapped.
 * Results are checked in the user defaults and in the change notifications the fixture records as
 * changes. Other tests cover the last-section footer with credits, tablet separators and popover
 * size, and the file-sharing hint under section three. They also cover the hand-off to the
 * delegate, header heights, the Done button, the delayed reload, and keeping secrets in the
 * credential store. A final test checks that the shipped schema holds every settings key.
 */
#include "core/settings/OPTNAppSettingsViewController.h"

#include <gtest/gtest.h>

#include "core/settings/OPTNSettingsCells.h"
#include "core/settings/OPTNSettingsReader.h"
#include "core/settings/OPTNValueListViewController.h"
#include "platform/foundation/CredentialStore.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationItem.h"
#include "tests/core/settings/SettingsScreenFixture.h"
#include "tests/support/ChosenDevice.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using test::Dict;
using test::group;
using test::Specifiers;

// Counts end calls and records button keys. Only rows whose view controller class is "OwnScreen"
// get the delegate's own screen; every other row gets nullptr, so the settings screen handles it
// itself.
class RecordingSettingsDelegate : public OPTNSettingsDelegate {
  public:
    void settingsViewControllerDidEnd(OPTNAppSettingsViewController&) override { ++ended; }
    std::shared_ptr<ui::ViewController> viewControllerForForSpecifier(
        const OPTNSchemaRow& specifier) override {
        return specifier.viewControllerClass() == "OwnScreen" ? ownScreen : nullptr;
    }
    void settingsViewControllerButtonTappedForKey(OPTNAppSettingsViewController&,
                                                  const std::string& key) override {
        buttons.push_back(key);
    }

    int ended = 0;
    std::vector<std::string> buttons;
    std::shared_ptr<ui::ViewController> ownScreen = std::make_shared<ui::ViewController>();
};

class SettingsScreen : public test::SettingsScreenFixture {
  protected:
    RecordingSettingsDelegate delegate;
};

TEST_F(SettingsScreen, ASwitchStoresABooleanOrTheSchemasOwnValuesAndAnnouncesWhatItStored) {
    // The plain switch stores a boolean. The numbered switch stores its schema's TrueValue or
    // FalseValue instead, so turning it on stores 7.
    writeSchema("Root", {group("G"),
                         Dict{{"Type", "PSToggleSwitchSpecifier"},
                              {"Key", "plain"},
                              {"Title", "Plain"},
                              {"DefaultValue", true}},
                         Dict{{"Type", "PSToggleSwitchSpecifier"},
                              {"Key", "numbered"},
                              {"Title", "Numbered"},
                              {"DefaultValue", 0},
                              {"TrueValue", 7},
                              {"FalseValue", 0}}});
    show();
    auto plain = cell<OPTNPSToggleSwitchSpecifierViewCell>(0, 0);
    auto numbered = cell<OPTNPSToggleSwitchSpecifierViewCell>(0, 1);
    ASSERT_TRUE(plain && numbered);
    EXPECT_TRUE(plain->toggle()->on());  // the default
    EXPECT_FALSE(numbered->toggle()->on());

    ASSERT_TRUE(plain->toggle()->simulateTap());
    ASSERT_TRUE(numbered->toggle()->simulateTap());

    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.objectForKey("plain"), fnd::Value(false));
    EXPECT_EQ(defaults.objectForKey("numbered"), fnd::Value(7));
    // Each change records the key as its object and a userInfo that maps the key to the value just
    // stored, one change per tap.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].object, fnd::Value("plain"));
    EXPECT_EQ(changes[0].userInfo.at("plain"), fnd::Value(false));
    EXPECT_EQ(changes[1].userInfo.at("numbered"), fnd::Value(7));
    // A stored value equal to the false value shows the switch off, even though it is non-zero.
    defaults.setIntegerForKey(3, "numbered");
    writeSchema("Root", {group("G"), Dict{{"Type", "PSToggleSwitchSpecifier"},
                                          {"Key", "numbered"},
                                          {"TrueValue", 1},
                                          {"FalseValue", 3}}});
    // Switching to another file and back makes the screen read the rewritten schema and the new
    // stored 3 again.
    screen->setFile("Other");
    screen->setFile("Root");
    EXPECT_FALSE(cell<OPTNPSToggleSwitchSpecifierViewCell>(0, 0)->toggle()->on());
}

// Tapping the row that is already checked stores nothing and posts no change. Only a different
// pick stores the matching entry of Values, here the string "2". After popping back, the parent
// row shows the title of the pick.
TEST_F(SettingsScreen, AValueListStoresThePickedValueAndIgnoresTheCheckedOne) {
    writeSchema("Root", {group("G"), Dict{{"Type", "PSMultiValueSpecifier"},
                                          {"Key", "mode"},
                                          {"Title", "Mode"},
                                          {"DefaultValue", "0"},
                                          {"Titles", fnd::Value::Array{"Off", "Web", "WebDAV"}},
                                          {"Values", fnd::Value::Array{"0", "1", "2"}}}});
    show();
    EXPECT_EQ(cell(0, 0)->detailTextLabel()->text(), "Off");
    ASSERT_TRUE(tapRow(0, 0));
    time.runFor(1);
    auto list =
        std::dynamic_pointer_cast<OPTNValueListViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Mode");
    auto& values = *list->tableView();
    values.layoutIfNeeded();
    EXPECT_EQ(values.cellForRowAtIndexPath({0, 0})->accessoryType(),
              ui::TableViewCellAccessoryType::Checkmark);

    ASSERT_TRUE(values.simulateTapOnRowAtIndexPath({0, 0}));
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(fnd::UserDefaults::standardUserDefaults().hasValueForKey("mode"));

    ASSERT_TRUE(values.simulateTapOnRowAtIndexPath({0, 2}));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].userInfo.at("mode"), fnd::Value("2"));
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().objectForKey("mode"), fnd::Value("2"));
    values.layoutIfNeeded();
    EXPECT_EQ(values.cellForRowAtIndexPath({0, 2})->accessoryType(),
              ui::TableViewCellAccessoryType::Checkmark);

    // One second of fake time after the pop lets the settings screen appear again and refresh its
    // row.
    navigation->popViewControllerAnimated(false);
    time.runFor(1);
    EXPECT_EQ(cell(0, 0)->detailTextLabel()->text(), "WebDAV");
}

// A tablet's first start stores its identity as the text "1"; the schema lists numbers.
TEST_F(SettingsScreen, AStoredNumberInTextMatchesTheSchemasNumber) {
    // The stored text "1" matches the schema's number 1, so the row shows "iPad" and the list
    // checks the second row.
    writeSchema("Root", {group("G"), Dict{{"Type", "PSMultiValueSpecifier"},
                                          {"Key", "identity"},
                                          {"Title", "Browser Identity"},
                                          {"DefaultValue", 0},
                                          {"Titles", fnd::Value::Array{"iPhone", "iPad"}},
                                          {"Values", fnd::Value::Array{0, 1}}}});
    fnd::UserDefaults::standardUserDefaults().setStringForKey("1", "identity");
    show();
    EXPECT_EQ(cell(0, 0)->detailTextLabel()->text(), "iPad");
    ASSERT_TRUE(tapRow(0, 0));
    time.runFor(1);
    const auto list =
        std::dynamic_pointer_cast<OPTNValueListViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    list->tableView()->layoutIfNeeded();
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType(),
              ui::TableViewCellAccessoryType::Checkmark);
    // Text that parses fully as a number is compared as a number, so "2" equals 2.0, while "1x"
    // does not match 1. Two texts are compared as text, so "01" differs from "1".
    EXPECT_TRUE(isSameSettingValue(fnd::Value("2"), fnd::Value(2.0)));
    EXPECT_FALSE(isSameSettingValue(fnd::Value("1x"), fnd::Value(1)));
    EXPECT_FALSE(isSameSettingValue(fnd::Value("01"), fnd::Value("1")));  // text is text
}

TEST_F(SettingsScreen, ATextFieldAnnouncesEveryEditAndTheReturnKeyEndsEditing) {
    // The secure flag forces autocorrection off even though the schema asks for it. The keyboard
    // type comes from the schema's "URL".
    writeSchema("Root", {group("G"), Dict{{"Type", "PSTextFieldSpecifier"},
                                          {"Key", "home"},
                                          {"Title", "Home"},
                                          {"DefaultValue", "about:blank"},
                                          {"IsSecure", true},
                                          {"KeyboardType", "URL"},
                                          {"AutocorrectionType", "Yes"}}});
    show();
    auto row = cell<OPTNPSTextFieldSpecifierViewCell>(0, 0);
    ASSERT_TRUE(row);
    auto field = row->textField();
    EXPECT_EQ(field->text(), "about:blank");
    EXPECT_TRUE(field->secureTextEntry());
    EXPECT_EQ(field->keyboardType(), ui::KeyboardType::URL);
    EXPECT_EQ(field->autocorrectionType(), ui::TextAutocorrectionType::No);  // secure wins

    table().simulateTapOnRowAtIndexPath({0, 0});
    ASSERT_TRUE(field->isFirstResponder());
    field->setText("");
    // Each keystroke posts a change and stores the text. Typing "ab" into the emptied field gives
    // two changes, and the second holds "ab"; setting the text to "" posted none.
    field->simulateTyping("ab");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].userInfo.at("home"), fnd::Value("ab"));
    EXPECT_EQ(fnd::UserDefaults::standardUserDefaults().stringForKey("home"), "ab");
    field->simulateReturnKey();
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(SettingsScreen, ASliderAnnouncesItsValueAndShowsTheBundlesImages) {
    home.writeFile("resources/Settings.bundle/low.png", "");
    // The minimum image is loaded from the bundle's low.png. The maximum image names a file that
    // does not exist, so the slider has no maximum image.
    writeSchema("Root", {group("G"), Dict{{"Type", "PSSliderSpecifier"},
                                          {"Key", "volume"},
                                          {"DefaultValue", 0.25},
                                          {"MinimumValue", 0},
                                          {"MaximumValue", 2},
                                          {"MinimumValueImage", "low.png"},
                                          {"MaximumValueImage", "missing.png"}}});
    show();
    auto row = cell<OPTNPSSliderSpecifierViewCell>(0, 0);
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->slider()->value(), 0.25);
    EXPECT_DOUBLE_EQ(row->slider()->maximumValue(), 2);
    EXPECT_FALSE(row->maxImage()->image());
    // Sliding posts a single change that carries the value as a number, 1.5.
    ASSERT_TRUE(row->slider()->simulateSlideToValue(1.5));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].userInfo.at("volume"), fnd::Value(1.5));
}

TEST_F(SettingsScreen, TitleValueRowsShowTheStoredValueThroughTheirTitles) {
    // A title-value row shows the stored value, or its default when nothing is stored. With Titles
    // and Values it shows the title that matches the value, so a stored 2 reads "Two". Tapping the
    // row does nothing.
    writeSchema("Root", {group("G"),
                         Dict{{"Type", "PSTitleValueSpecifier"},
                              {"Key", "plain"},
                              {"Title", "P"},
                              {"DefaultValue", "none"}},
                         Dict{{"Type", "PSTitleValueSpecifier"},
                              {"Key", "titled"},
                              {"Title", "T"},
                              {"DefaultValue", 1},
                              {"Titles", fnd::Value::Array{"One", "Two"}},
                              {"Values", fnd::Value::Array{1, 2}}}});
    fnd::UserDefaults::standardUserDefaults().setIntegerForKey(2, "titled");
    show();
    EXPECT_EQ(cell(0, 0)->detailTextLabel()->text(), "none");
    EXPECT_EQ(cell(0, 1)->detailTextLabel()->text(), "Two");
    EXPECT_FALSE(tapRow(0, 1));
}

TEST_F(SettingsScreen, TheLastSectionCarriesTheSchemaFooterThenTheCredits) {
    // Only the last section gets a footer: the schema's own footer, a blank line, then the
    // credits, which begin with "Version: ".
    writeSchema("Root", {group("A"), group("B", "Schema footer")});
    show();
    const auto footer = table().titleForFooterInSection(1);
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->rfind("Schema footer\n\nVersion: ", 0), 0u) << *footer;
    EXPECT_EQ(*footer, "Schema footer\n\n" + screen->kOPTNCredits());
    EXPECT_FALSE(table().titleForFooterInSection(0));
}

// Base classes are built in the order listed, so the tablet device is set up before the settings
// fixture's constructor runs.
class TabletSettingsScreen : public test::TabletDevice, public test::SettingsScreenFixture {};

// On a tablet the rows are parted by etched lines (plain ones on a phone); in a popover the
// screen asks for a phone's width and its rows' height, never more than 2000 points.
TEST_F(TabletSettingsScreen, PartsItsRowsByEtchedLinesAndFitsAPopover) {
    // Builds a schema of one group followed by the given number of title-value rows, each with its
    // own key.
    const auto schemaOf = [](int rows) {
        Specifiers schema = {group("G")};
        for (int i = 0; i < rows; ++i)
            schema.push_back(Dict{{"Type", "PSTitleValueSpecifier"},
                                  {"Key", "k" + std::to_string(i)},
                                  {"Title", "Row"}});
        return schema;
    };
    writeSchema("Root", schemaOf(3));
    show();
    EXPECT_EQ(table().separatorStyle(), ui::TableViewCellSeparatorStyle::SingleLineEtched);
    // In a popover the screen asks for a width of 320 and the table's content height. With 100
    // rows that height passes 2000 and the request is capped at 320 by 2000.
    const ui::Size fitted = screen->preferredContentSize();
    EXPECT_EQ(fitted.width, 320);
    EXPECT_EQ(fitted.height, table().contentSize().height);
    EXPECT_GE(fitted.height, 3 * table().rowHeight());

    writeSchema("Root", schemaOf(100));
    show();
    ASSERT_GT(table().contentSize().height, 2000);
    EXPECT_EQ(screen->preferredContentSize(), (ui::Size{320, 2000}));
}

TEST_F(SettingsScreen, APhonePartsItsRowsByPlainLines) {
    writeSchema("Root", {group("G")});
    show();
    EXPECT_EQ(table().separatorStyle(), ui::TableViewCellSeparatorStyle::SingleLine);
}

TEST(SettingsScreenCredits, GiveUsedAndFreeSpaceWithTheFreeShare) {
    constexpr std::int64_t GiB = 1024LL * 1024 * 1024;
    // The second argument is the total and the third the free space, both in units of 1024^3
    // bytes. So 16 and 4 give 12.00 used, 4.00 free, and a 25.00% share (4/16), each with two
    // decimals.
    EXPECT_EQ(OPTNAppSettingsViewController::creditsString("1.2", 16 * GiB, 4 * GiB),
              "Version: 1.2\nUsed Disk Space: 12.00 GB\nFree Disk Space: 4.00 GB (25.00%)");
}

TEST_F(SettingsScreen, TheSharingHintStandsUnderSectionThreeOfTheRootPaneOnly) {
    // Root's section three carries its own footer, which the sharing hint replaces. The child
    // pane's section three keeps "Own footer".
    const Specifiers schema = {
        group("0"), group("1"),
        group("2"), group("3", "Own footer"),
        group("4"), Dict{{"Type", "PSChildPaneSpecifier"}, {"Title", "Child"}, {"File", "Child"}}};
    writeSchema("Root", schema);
    writeSchema("Child",
                {group("0"), group("1"), group("2"), group("3", "Own footer"), group("4")});
    show();
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // While kFileSharingValueKey holds nothing, section three shows no footer, not even the
    // group's own.
    EXPECT_FALSE(table().titleForFooterInSection(3));  // sharing off: no hint

    // The stored value "<no wifi>" is shown as a fixed Wi-Fi message. The table is reloaded
    // because footers are read again only on reload.
    defaults.setStringForKey("<no wifi>", kFileSharingValueKey);
    table().reloadData();
    EXPECT_EQ(table().titleForFooterInSection(3),
              "You need to be connected to a Wifi network to share your files");

    // Any other stored value is shown as it stands. reloadShareWifiSection refreshes that footer
    // just as a full reload does.
    defaults.setStringForKey("You may connect ...\nhttp://10.0.0.2:8080", kFileSharingValueKey);
    screen->reloadShareWifiSection();
    EXPECT_EQ(table().titleForFooterInSection(3), "You may connect ...\nhttp://10.0.0.2:8080");

    ASSERT_TRUE(tapRow(4, 0));
    time.runFor(1);
    // The child pane is pushed as a non-root screen without the credits footer, and its title
    // comes from the pane row.
    auto child = screen->childPaneViewController();
    ASSERT_TRUE(child);
    EXPECT_EQ(navigation->topViewController(), child);
    EXPECT_TRUE(child->isNotRootViewController());
    EXPECT_FALSE(child->showCreditsFooter());
    EXPECT_EQ(child->title(), "Child");
    EXPECT_EQ(child->mainTableView()->titleForFooterInSection(3), "Own footer");
    EXPECT_FALSE(child->mainTableView()->titleForFooterInSection(4));
}

TEST_F(SettingsScreen, ButtonRowsAndPanesOfTheDelegateGoToTheDelegate) {
    // A button row hands its key to the delegate and is deselected. A pane with neither a delegate
    // screen nor a file is only deselected. A pane the delegate supplies a screen for has that
    // screen pushed.
    writeSchema(
        "Root",
        {group("G"),
         Dict{{"Type", "OPTNButtonSpecifier"}, {"Key", "kClearCookiesKey"}, {"Title", "Clear"}},
         Dict{{"Type", "PSChildPaneSpecifier"},
              {"Title", "Own"},
              {"OPTNViewControllerClass", "OwnScreen"}},
         Dict{{"Type", "PSChildPaneSpecifier"}, {"Title", "Nothing"}}});
    show();
    // The delegate is set after show and before any tap.
    screen->setDelegate(&delegate);
    ASSERT_TRUE(tapRow(0, 0));
    EXPECT_EQ(delegate.buttons, std::vector<std::string>{"kClearCookiesKey"});
    EXPECT_FALSE(table().indexPathForSelectedRow());

    ASSERT_TRUE(tapRow(0, 2));  // no screen, no file: only deselected
    EXPECT_EQ(navigation->topViewController(), screen);

    // The delegate's screen is pushed with the navigation delegate cleared first.
    ASSERT_TRUE(tapRow(0, 1));
    time.runFor(1);
    EXPECT_EQ(navigation->topViewController(), delegate.ownScreen);
    // The navigation delegate is cleared before the delegate's own screen is pushed, so that push
    // does not end the settings.
    EXPECT_EQ(navigation->delegate(), nullptr);
    EXPECT_EQ(delegate.ended, 0);

    // Popping back makes the settings screen appear again and take the navigation delegate back,
    // without any end call.
    navigation->popViewControllerAnimated(true);
    time.runFor(1);
    EXPECT_EQ(navigation->delegate(), screen.get());  // taken again on appearing

    // A screen of another kind pushed above the settings by someone else ends them.
    navigation->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), true);
    EXPECT_EQ(delegate.ended, 1);
    EXPECT_EQ(navigation->delegate(), nullptr);
}

TEST_F(SettingsScreen, AMailRowSaysMailIsNotConfigured) {
    // Tapping the mail row shows an alert titled "Mail not configured"; button 0 closes it.
    writeSchema("Root",
                {group("G"), Dict{{"Type", "OPTNMailComposeSpecifier"}, {"Title", "Mail"}}});
    show();
    ASSERT_TRUE(tapRow(0, 0));
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Mail not configured");
    alert->simulateButtonTap(0);
}

TEST_F(SettingsScreen, AnURLRowIsOpenedOutsideTheApplication) {
    // The URL row shows its DefaultValue as its detail text. Tapping it hands the File value to
    // the application to open instead of pushing a screen.
    writeSchema("Root", {group("G"), Dict{{"Type", "OPTNOpenURLSpecifier"},
                                          {"Title", "Site"},
                                          {"DefaultValue", "example"},
                                          {"File", "http://example.org/"}}});
    show();
    EXPECT_EQ(cell(0, 0)->detailTextLabel()->text(), "example");
    ASSERT_TRUE(tapRow(0, 0));
    const auto& opened = ui::Application::sharedApplication().openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "http://example.org/");
}

TEST_F(SettingsScreen, HeadersAreAsHighAsTheirWrappedTitleAndAMargin) {
    writeSchema("Root", {group("Short"), Dict{{"Type", "PSGroupSpecifier"}}});
    show();
    // The header width is the table width minus 38, and one line is 17 × 1.2 = 20.4 points. The
    // assertion makes sure "Short" (5 characters at 0.6 × 17 = 51 points) fits on one line, so its
    // header is 20.4 + 15 = 35.4 points high. A group without a title gets 0.
    const double width = table().bounds().width() - 38;
    const double lineHeight = 17 * 1.2;
    ASSERT_GT(width, 5 * 17 * 0.6);
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table(), 0), lineHeight + 15);
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table(), 1), 0.0);
}

// A screen built in code gets a system Done button and the title "Settings", and tapping Done ends
// it through the delegate. A screen woken from an interface file gets no Done button but shows the
// credits footer.
TEST_F(SettingsScreen, ScreensMadeByCodeHaveADoneButtonThatEndsThem) {
    writeSchema("Root", {group("G")});
    show();
    screen->setDelegate(&delegate);
    auto done = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->systemItem(), ui::BarButtonSystemItem::Done);
    EXPECT_EQ(screen->title(), "Settings");
    done->simulateTap();
    EXPECT_EQ(delegate.ended, 1);

    OPTNAppSettingsViewController fromInterfaceFile;
    fromInterfaceFile.awakeFromNib();
    EXPECT_FALSE(fromInterfaceFile.showDoneButton());
    EXPECT_TRUE(fromInterfaceFile.showCreditsFooter());
}

// A reload takes effect 0.5 s later: after 0.4 s the row still shows "", and after the remaining
// 0.1 s it shows "new".
TEST_F(SettingsScreen, ReloadWaitsHalfASecond) {
    writeSchema("Root", {group("G"), Dict{{"Type", "PSTitleValueSpecifier"}, {"Key", "k"}}});
    show();
    fnd::UserDefaults::standardUserDefaults().setStringForKey("new", "k");
    screen->reload();
    time.runFor(0.4);
    EXPECT_EQ(cell(0, 0)->detailTextLabel()->text(), "");
    time.runFor(0.1);
    EXPECT_EQ(cell(0, 0)->detailTextLabel()->text(), "new");
}

TEST_F(SettingsScreen, SecretsGoToTheCredentialStoreNeverToTheDefaults) {
    // The settings store sends the passcode and the recovery address to the credential store. The
    // passcode reads back through the store but never reaches the defaults or the preferences file
    // on disk.
    OPTNSettingsStore store;
    store.setObjectForKey("1234", kPasscodeVKey);
    store.setObjectForKey("me@example.org", kPassRecoverKey);
    // Synchronizing first means the preferences file is written before it is searched for the
    // passcode.
    store.synchronize();
    EXPECT_EQ(store.stringForKey(kPasscodeVKey), "1234");
    EXPECT_FALSE(fnd::UserDefaults::standardUserDefaults().hasValueForKey(kPasscodeVKey));
    const auto preferences = test::TempHome::readFile(
        home.preferences() / (fnd::Bundle::mainBundle().bundleIdentifier() + ".plist"));
    EXPECT_EQ(preferences.find("1234"), std::string::npos);
    EXPECT_EQ(
        fnd::CredentialStore::sharedStore().passwordForServiceAccount("Settings", kPassRecoverKey),
        "me@example.org");
    // Setting an empty value removes the entry, so reading it back gives null.
    store.setObjectForKey({}, kPasscodeVKey);
    EXPECT_TRUE(store.objectForKey(kPasscodeVKey).isNull());
}

// The schema the application ships.
TEST(SettingsSchema, HoldsEverySettingsKeyAndPutsSharingInSectionThree) {
    // Reads the shipped Root and About schemas and collects every section key and row key from
    // both. Each listed settings key must appear somewhere in them.
    const std::string bundle = OPTNSettingsReader::defaultBundlePath();
    std::vector<std::string> keys;
    for (const char* file : {"Root", "About"}) {
        OPTNSettingsReader reader(file, bundle);
        ASSERT_GT(reader.numberOfSections(), 0u) << file;
        for (std::size_t s = 0; s < reader.numberOfSections(); ++s) {
            keys.push_back(reader.keyForSection(s));
            for (std::size_t r = 0; r < reader.numberOfRowsForSection(s); ++r)
                keys.push_back(reader.specifierForIndexPath({s, r})->key());
        }
    }
    for (const char* key : {kHomePageKey,
                            kSearchEngineKey,
                            kUserAgentKey,
                            kPopupConfirmKey,
                            kDisableAppstoreKey,
                            kPrivacyKey,
                            kBlockAdsKey,
                            kDisableAdBlockerKey,
                            kAutoRenameKey,
                            kSimDownloadsKey,
                            kDownloadNotKey,
                            kDownloadErroNotfKey,
                            kBackResumeKey,
                            kSortKey,
                            kSlideSpeedKey,
                            kFileSearchExecKey,
                            kMusicBarKey,
                            kMoviePlayerKey,
                            kMovieSwipeKey,
                            kSnapshotsKey,
                            kAudioCtrlSeekKey,
                            kOrientationLockKey,
                            kFileSharingKey,
                            kFileSharingValueKey,
                            kPasscodeKey,
                            kPasscodeVKey,
                            kPassRecoverKey,
                            kBookmarkletKey,
                            kClearCookiesKey,
                            kClearHistoryKey,
                            kTellFriendKey,
                            kFollowUs,
                            kFeedbackKey,
                            kDropBoxKey,
                            kShareKey})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;

    // The sharing key must sit in Root's kShareWifiSection, the section where the tests above
    // expect the sharing hint.
    OPTNSettingsReader root("Root", bundle);
    EXPECT_EQ(root.indexPathForKey(kFileSharingKey)->section,
              OPTNAppSettingsViewController::kShareWifiSection);
}

}  // namespace
}  // namespace corvanella
