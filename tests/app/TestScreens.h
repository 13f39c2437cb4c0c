/*
 * Builds a small application for the console tests from the platform's UI classes.
 * `TestApplicationDelegate` creates three tabs at launch: a navigation stack over the songs table,
 * a settings page and a store tab, with a window that becomes key. Tapping a song row pushes a
 * `SongController` page. `LaunchedTestApplication` installs that delegate on the shared
 * application, launches it, and on destruction closes overlays and removes the delegate.
 * `ConsoleTest` holds virtual time, the launched application and a console that prints into a
 * string stream, in that declaration order. Every callback on the screens appends to the
 * delegate's shared `Log`.
 */
#pragma once
// Small screens for the console's tests, made of the platform stand-in's classes and launched
// as an application would be: a tab bar with "Library" (a navigation stack over a table of
// songs with a search bar, which a test may give a search display of its own; rows may carry an
// info button or an "Edit" button in its place), "Settings" (a switch in a row, a label, a
// segmented control, a slider, a progress bar, spinners, an image with a tap gesture, a text view)
// and "Store" (which the tab bar's delegate refuses). A song's page has fields, buttons that show
// an alert and an action sheet, a delayed step, a hidden, a disabled and an image-only button and a
// label that lies outside the window. Everything the screens and the application are told goes to
// `log`.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/console/Console.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SearchBar.h"
#include "platform/uikit/SearchDisplayController.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Window.h"
#include "tests/support/ShownOnScreen.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {

namespace ui = platform::ui;
using Log = std::vector<std::string>;

// Returns a label with the given frame and text.
inline std::shared_ptr<ui::Label> makeLabel(std::string text, ui::Rect frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(std::move(text));
    return label;
}

// An empty title sets no title at all, so a button made with "" can only be named by an
// accessibility label, as "Play" is.
inline std::shared_ptr<ui::Button> makeButton(std::string title, ui::Rect frame) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System, frame);
    if (!title.empty()) button->setTitleForState(std::move(title), ui::kControlStateNormal);
    return button;
}

// The plain view a screen builds on, as large as the screen and following its container.
inline std::shared_ptr<ui::View> makeScreenView() {
    // Sized to the main screen's bounds and resizing with its superview in both directions, so
    // rotation keeps it full-screen.
    auto view = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    view->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                              ui::kViewAutoresizingFlexibleHeight);
    return view;
}

// The page pushed for one song. It is also the text-field delegate for its name and pin fields,
// and logs what they are told.
class SongController : public ui::ViewController, ui::TextFieldDelegate {
  public:
    // The song name becomes the controller's title, which the navigation bar prints as "title".
    SongController(std::string song, Log& log) : song_(std::move(song)), log_(log) {
        setTitle(song_);
    }

    void loadView() override {
        // The page's controls in top-to-bottom order, laid out in fixed frames; some are placed
        // far below the screen on purpose.
        auto view = makeScreenView();
        status_ = makeLabel("Song: " + song_, {{10, 10}, {300, 20}});
        view->addSubview(status_);
        name_ = std::make_shared<ui::TextField>(ui::Rect{{10, 40}, {300, 30}});
        name_->setPlaceholder("Name");
        name_->setDelegate(this);
        view->addSubview(name_);
        // This field is not given this controller as its delegate, so its return key and edits are
        // not logged.
        auto password = std::make_shared<ui::TextField>(ui::Rect{{10, 80}, {300, 30}});
        password->setAccessibilityLabel("Password");
        password->setSecureTextEntry(true);
        view->addSubview(password);

        auto rename = makeButton("Rename", {{10, 120}, {100, 30}});
        rename->addTargetActionForControlEvents(
            this, [this](ui::Control&) { showRenameAlert(); }, ui::kControlEventTouchUpInside);
        view->addSubview(rename);
        auto options = makeButton("Options", {{120, 120}, {100, 30}});
        options->addTargetActionForControlEvents(
            this, [this](ui::Control&) { showOptions(); }, ui::kControlEventTouchUpInside);
        view->addSubview(options);
        // The status label changes only after one second of virtual time, under the key
        // "finishLater".
        auto later = makeButton("Later", {{10, 160}, {100, 30}});
        later->addTargetActionForControlEvents(
            this,
            [this](ui::Control&) {
                platform::fnd::RunLoop::main().performAfterDelay(
                    this, "finishLater", 1.0, [this] { status_->setText("Done later"); });
            },
            ui::kControlEventTouchUpInside);
        view->addSubview(later);
        auto post = makeButton("Post", {{120, 160}, {100, 30}});
        post->addTargetActionForControlEvents(
            this,
            [this](ui::Control&) {
                // Queued on the main run loop, so the status changes on a later turn, not inside
                // the tap.
                platform::fnd::RunLoop::main().post([this] { status_->setText("Posted"); });
            },
            ui::kControlEventTouchUpInside);
        view->addSubview(post);

        // Hidden, so the description leaves it out.
        auto hidden = makeButton("Hidden", {{10, 200}, {100, 30}});
        hidden->setHidden(true);
        view->addSubview(hidden);
        // Disabled. Its action would log "locked tapped" only if a tap were ever delivered.
        auto locked = makeButton("Locked", {{120, 200}, {100, 30}});
        locked->setEnabled(false);
        locked->addTargetActionForControlEvents(
            this, [this](ui::Control&) { log_.push_back("locked tapped"); },
            ui::kControlEventTouchUpInside);
        view->addSubview(locked);
        // No title, so the accessibility label is its only name.
        auto play = makeButton("", {{230, 200}, {30, 30}});
        play->setAccessibilityLabel("Play");
        play->addTargetActionForControlEvents(
            this, [this](ui::Control&) { log_.push_back("play"); }, ui::kControlEventTouchUpInside);
        view->addSubview(play);
        // Placed at y 2000, outside the window, so it is never described.
        view->addSubview(makeLabel("Offscreen", {{10, 2000}, {300, 20}}));
        // Like "Later" but with a 0.3 second delay and its own key, "finishSoon".
        auto soon = makeButton("Soon", {{120, 240}, {100, 30}});
        soon->addTargetActionForControlEvents(
            this,
            [this](ui::Control&) {
                platform::fnd::RunLoop::main().performAfterDelay(
                    this, "finishSoon", 0.3, [this] { status_->setText("Done soon"); });
            },
            ui::kControlEventTouchUpInside);
        view->addSubview(soon);
        // A field that takes typing without being shown, as a passcode screen takes digits.
        pin_ = std::make_shared<ui::TextField>(ui::Rect{{10, 3000}, {300, 30}});
        // Delegating this field here makes each keystroke typed into it logged.
        pin_->setDelegate(this);
        view->addSubview(pin_);
        // Moves focus to the pin field at y 3000, so following typing goes there although it is
        // not shown.
        auto enterPin = makeButton("PIN", {{10, 240}, {100, 30}});
        enterPin->addTargetActionForControlEvents(
            this, [this](ui::Control&) { pin_->becomeFirstResponder(); },
            ui::kControlEventTouchUpInside);
        view->addSubview(enterPin);
        setView(std::move(view));
    }

    // Logs only edits to the pin field. An empty replacement, a deletion, is logged as "pin
    // delete". Every edit is accepted.
    bool textFieldShouldChangeCharactersInRangeReplacementString(
        ui::TextField& field, ui::TextRange, const std::string& replacement) override {
        if (&field == pin_.get())
            log_.push_back("pin " + (replacement.empty() ? std::string("delete") : replacement));
        return true;
    }

    // Logs the field's placeholder and text, then gives up focus. The pin field has no
    // placeholder, so its entry reads "return in  with …".
    bool textFieldShouldReturn(ui::TextField& field) override {
        log_.push_back("return in " + field.placeholder() + " with " + field.text());
        field.resignFirstResponder();
        return true;
    }

    // Gives tests the status label that the delayed and posted steps and the alert write to.
    const std::shared_ptr<ui::Label>& status() { return status_; }

  private:
    void showRenameAlert() {
        // Button indices: "Cancel" 0 and "OK" 1. Only OK reads the alert's first text field into
        // the status label.
        auto alert = std::make_shared<ui::AlertView>("Rename", "Give the song a new name", nullptr,
                                                     "Cancel", std::vector<std::string>{"OK"});
        alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
        alert->setClickedButtonHandler([this](ui::AlertView& a, long index) {
            if (index == 1) status_->setText("Renamed to " + a.textFieldAtIndex(0)->text());
        });
        alert->show();
    }

    // The sheet's clicked handler logs whatever title sits at the chosen index.
    void showOptions() {
        auto sheet = std::make_shared<ui::ActionSheet>("Options", nullptr, "Cancel", "Erase",
                                                       std::vector<std::string>{"Copy"});
        sheet->setClickedButtonHandler([this](ui::ActionSheet& s, long index) {
            log_.push_back("sheet " + s.buttonTitleAtIndex(index));
        });
        sheet->showInView(view());
    }

    std::string song_;
    Log& log_;
    std::shared_ptr<ui::Label> status_;
    std::shared_ptr<ui::TextField> name_;
    std::shared_ptr<ui::TextField> pin_;
};

// The Library tab's table of songs. It serves both the main table and, once a search display is
// attached, the results table. `shown` tells the two apart.
class SongsController : public ui::ViewController,
                        ui::TableViewDataSource,
                        ui::TableViewDelegate,
                        ui::SearchBarDelegate,
                        ui::SearchDisplayDelegate {
  public:
    // Add appends a song numbered one past the count (3 songs give "Song 4") and reloads the table
    // made in loadView.
    explicit SongsController(Log& log) : log_(log) {
        setTitle("Songs");
        navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Add, [this](auto&) {
                songs.push_back("Song " + std::to_string(songs.size() + 1));
                table_->reloadData();
            }));
    }

    // The table fills the page and resizes with it. The search bar is the table's header view, so
    // it is described before the section header.
    void loadView() override {
        auto view = makeScreenView();
        table_ = std::make_shared<ui::TableView>(view->bounds());
        table_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                    ui::kViewAutoresizingFlexibleHeight);
        table_->setDataSource(this);
        table_->setDelegate(this);
        auto search = std::make_shared<ui::SearchBar>();
        search->setPlaceholder("Search");
        search->setDelegate(this);
        table_->setTableHeaderView(search);
        view->addSubview(table_);
        setView(std::move(view));
    }

    // Typing in the search bar then shows the songs holding the text in a results table.
    void attachSearchDisplay() {
        // Assumes the header is the SearchBar set in loadView, so this must follow view loading.
        // This controller is data source and delegate for the results table too.
        auto bar = std::static_pointer_cast<ui::SearchBar>(table_->tableHeaderView());
        display_ = std::make_unique<ui::SearchDisplayController>(bar, this);
        display_->setDelegate(this);
        display_->setSearchResultsDataSource(this);
        display_->setSearchResultsDelegate(this);
    }

    std::size_t tableViewNumberOfRowsInSection(ui::TableView& table, std::size_t) override {
        return shown(table).size();
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        // Cells are reused under the identifier "song", so every property set below must be set on
        // each call.
        auto cell = table.dequeueReusableCellWithIdentifier("song");
        if (!cell)
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "song");
        // "" stands for a song without a title, "-" for one without a title or a size.
        const auto song = shown(table)[indexPath.row];
        cell->textLabel()->setText(song == "-" ? "" : song);
        cell->detailTextLabel()->setText(song == "-" ? "" : "3 MB");
        // Rows named in withInfo get a detail disclosure button; all others get the plain
        // indicator.
        cell->setAccessoryType(contains(withInfo, song)
                                   ? ui::TableViewCellAccessoryType::DetailDisclosureButton
                                   : ui::TableViewCellAccessoryType::DisclosureIndicator);
        // Clears any Edit button a reused cell kept from an earlier song before one may be added
        // again.
        cell->setAccessoryView(nullptr);
        if (contains(withEditButton, song)) {
            // The button captures the song by value, so its log line names the row it was made
            // for.
            auto edit =
                std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{{0, 0}, {29, 29}});
            edit->setAccessibilityLabel("Edit");
            edit->addTargetActionForControlEvents(
                this, [this, song](ui::Control&) { log_.push_back("edit " + song); },
                ui::kControlEventTouchUpInside);
            cell->setAccessoryView(edit);
        }
        return cell;
    }
    void tableViewAccessoryButtonTappedForRowWithIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        // Called for detail disclosure rows, which only songs in withInfo have.
        log_.push_back("info " + shown(table)[indexPath.row]);
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView&,
                                                                std::size_t) override {
        return "All songs";
    }
    std::optional<std::string> tableViewTitleForFooterInSection(ui::TableView&,
                                                                std::size_t) override {
        // Counts all songs, so the results table's footer shows the full count too.
        return std::to_string(songs.size()) + " songs";
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                      ui::TableViewCellEditingStyle,
                                                      const ui::IndexPath& indexPath) override {
        // The song is erased before the table is told, so the table's recount already lacks it.
        log_.push_back("delete " + songs[indexPath.row]);
        songs.erase(songs.begin() + long(indexPath.row));
        table.deleteRowsAtIndexPathsWithRowAnimation({indexPath},
                                                     ui::TableViewRowAnimation::Automatic);
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                          const ui::IndexPath& indexPath) override {
        // Deselects, then pushes the page of the song this table shows at that row, filtered or
        // not, onto the Library stack.
        table.deselectRowAtIndexPathAnimated(indexPath, true);
        navigationController()->pushViewControllerAnimated(
            std::make_shared<SongController>(shown(table)[indexPath.row], log_), true);
    }

    void searchBarSearchButtonClicked(ui::SearchBar& bar) override {
        log_.push_back("search " + bar.text());
    }

    // Public so tests can change the list; a reload shows the change.
    std::vector<std::string> songs{"Alpha", "Beta", "Gamma"};
    // Names matched exactly against each shown song.
    std::vector<std::string> withInfo;
    std::vector<std::string> withEditButton;

  private:
    static bool contains(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // The songs a table shows: all of them, or in the results table those holding the text.
    std::vector<std::string> shown(const ui::TableView& table) const {
        // Main table or no search display: all songs. Otherwise a case-sensitive substring match
        // on the bar's text, so "mm" keeps only "Gamma" and empty text keeps every song.
        if (!display_ || &table != display_->searchResultsTableView().get()) return songs;
        std::vector<std::string> found;
        for (const auto& song : songs)
            if (song.find(display_->searchBar()->text()) != std::string::npos)
                found.push_back(song);
        return found;
    }

    Log& log_;
    std::shared_ptr<ui::TableView> table_;
    // Owns the search display for as long as this controller lives.
    std::unique_ptr<ui::SearchDisplayController> display_;
};

class SettingsController : public ui::ViewController,
                           ui::TableViewDataSource,
                           ui::TableViewDelegate {
  public:
    // Compose presents the composer inside its own navigation controller, unanimated, over the
    // whole tab bar.
    explicit SettingsController(Log& log) : log_(log) {
        setTitle("Settings");
        navigationItem()->setLeftBarButtonItem(
            ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Compose, [this](auto&) {
                auto composer = std::make_shared<ui::ViewController>();
                composer->setTitle("Composer");
                composer->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withSystemItem(
                    ui::BarButtonSystemItem::Cancel, [c = composer.get()](auto&) {
                        c->dismissViewControllerAnimatedCompletion(false);
                    }));
                presentViewControllerAnimatedCompletion(
                    std::make_shared<ui::NavigationController>(composer), false);
            }));
    }

    void loadView() override {
        auto view = makeScreenView();
        // 100 points tall, room for the table's single row.
        auto table = std::make_shared<ui::TableView>(ui::Rect{{0, 0}, {320, 100}});
        table->setDataSource(this);
        table->setDelegate(this);
        view->addSubview(table);
        view->addSubview(makeLabel("Version 1", {{10, 110}, {300, 20}}));
        auto layout =
            std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"List", "Grid"});
        // Starts on "List". Each value change logs "layout" with the new index.
        layout->setSelectedSegmentIndex(0);
        layout->addTargetActionForControlEvents(
            this,
            [this](ui::Control& c) {
                log_.push_back(
                    "layout " +
                    std::to_string(static_cast<ui::SegmentedControl&>(c).selectedSegmentIndex()));
            },
            ui::kControlEventValueChanged);
        view->addSubview(layout);
        auto volume = std::make_shared<ui::Slider>(ui::Rect{{10, 140}, {300, 20}});
        volume->setAccessibilityLabel("Volume");
        // Printed by the description as 0.50.
        volume->setValue(0.5);
        view->addSubview(volume);
        auto progress = std::make_shared<ui::ProgressView>();
        progress->setProgress(0.25);
        view->addSubview(progress);
        auto turning = std::make_shared<ui::ActivityIndicatorView>();
        turning->startAnimating();
        view->addSubview(turning);
        view->addSubview(std::make_shared<ui::ActivityIndicatorView>());  // stopped: hidden
        auto artwork = std::make_shared<ui::ImageView>(ui::Rect{{10, 200}, {100, 100}});
        artwork->setAccessibilityLabel("Artwork");
        // User interaction is turned on so the gesture recognizers below can take touches.
        artwork->setUserInteractionEnabled(true);
        artwork->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            [this](ui::GestureRecognizer&) { log_.push_back("artwork"); }));
        auto held =
            std::make_shared<ui::LongPressGestureRecognizer>([this](ui::GestureRecognizer& r) {
                // A long press reports several states. Only Began is logged, so each hold of at
                // least one second logs once.
                if (r.state() == ui::GestureRecognizerState::Began) log_.push_back("artwork held");
            });
        held->setMinimumPressDuration(1.0);
        artwork->addGestureRecognizer(held);
        view->addSubview(artwork);
        auto notes = std::make_shared<ui::TextView>(ui::Rect{{10, 310}, {300, 60}});
        notes->setAccessibilityLabel("Notes");
        notes->setText("Hi");
        view->addSubview(notes);
        setView(std::move(view));
    }

    std::size_t tableViewNumberOfRowsInSection(ui::TableView&, std::size_t) override { return 1; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView&, const ui::IndexPath&) override {
        // A fresh cell each time, with a new switch as its accessory. Each flip logs "sounds on"
        // or "sounds off".
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->textLabel()->setText("Sounds");
        auto sounds = std::make_shared<ui::Switch>(ui::Rect{{0, 0}, {51, 31}});
        sounds->addTargetActionForControlEvents(
            this,
            [this](ui::Control& c) {
                log_.push_back(std::string("sounds ") +
                               (static_cast<ui::Switch&>(c).on() ? "on" : "off"));
            },
            ui::kControlEventValueChanged);
        cell->setAccessoryView(sounds);
        return cell;
    }

  private:
    Log& log_;
};

// Refuses the "Store" tab and notes what is selected.
class TabsDelegate : public ui::TabBarControllerDelegate {
  public:
    explicit TabsDelegate(Log& log) : log_(log) {}
    bool tabBarControllerShouldSelectViewController(ui::TabBarController&,
                                                    ui::ViewController& c) override {
        // Refused by the controller's title, so the Store tab can never become selected.
        return c.title() != "Store";
    }
    void tabBarControllerDidSelectViewController(ui::TabBarController&,
                                                 ui::ViewController& c) override {
        // Logs the title of the selected controller's tab bar item.
        log_.push_back("selected " + c.tabBarItem()->title());
    }

  private:
    Log& log_;
};

// Builds the tab bar at launch and logs each application event into the shared log.
class TestApplicationDelegate : public ui::ApplicationDelegate {
  public:
    bool applicationDidFinishLaunchingWithOptions(
        ui::Application&, const platform::fnd::Value::Dictionary&) override {
        // Kept in a member so tests can reach the songs list and the search display.
        songs = std::make_shared<SongsController>(log);
        auto library = std::make_shared<ui::NavigationController>(songs);
        library->setTitle("Library");
        auto settings =
            std::make_shared<ui::NavigationController>(std::make_shared<SettingsController>(log));
        settings->setTitle("Settings");
        settings->tabBarItem()->setBadgeValue("2");
        auto store = std::make_shared<ui::ViewController>();
        store->setTitle("Store");
        // The order here is the tab bar's order in the description.
        tabs->setViewControllers({library, settings, store});
        // The delegate is a member of this same object, so it lives as long as the tabs it serves.
        tabs->setDelegate(&tabsDelegate);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        // Logged last, once the window is key and visible, so "launched" marks a finished launch.
        log.push_back("launched");
        return true;
    }
    void applicationDidEnterBackground(ui::Application&) override { log.push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { log.push_back("foreground"); }
    void applicationWillTerminate(ui::Application&) override { log.push_back("terminate"); }
    void applicationDidReceiveLocalNotification(ui::Application&,
                                                const ui::LocalNotification& tapped) override {
        log.push_back("notification " + tapped.alertBody());
    }
    bool applicationOpenURLSourceApplicationAnnotation(ui::Application&, const std::string& url,
                                                       const std::string&,
                                                       const platform::fnd::Value&) override {
        log.push_back("open " + url);
        return true;
    }

    // Declared before tabsDelegate, since members are built in declaration order and tabsDelegate
    // binds to this log.
    Log log;
    TabsDelegate tabsDelegate{log};
    std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<SongsController> songs;
};

// The application launched with the test screens; keep one per test.
class LaunchedTestApplication {
  public:
    LaunchedTestApplication() {
        auto& app = ui::Application::sharedApplication();
        // The delegate must be installed before launch so launching reaches
        // applicationDidFinishLaunchingWithOptions.
        app.setDelegate(&delegate);
        app.launch();
    }
    ~LaunchedTestApplication() {
        // Overlays still showing are closed first. The delegate is then cleared so the shared
        // application keeps no pointer to this destroyed member.
        closeShownOverlays();
        ui::Application::sharedApplication().setDelegate(nullptr);
    }
    // Not copyable: the shared application holds the address of this object's delegate.
    LaunchedTestApplication(const LaunchedTestApplication&) = delete;
    LaunchedTestApplication& operator=(const LaunchedTestApplication&) = delete;

    TestApplicationDelegate delegate;
};

// The test screens launched on virtual time, with a console that prints into a string.
class ConsoleTest : public ::testing::Test {
  protected:
    // What the line printed.
    std::string run(std::string_view line) {
        // Emptied first, so the result holds only this line's output.
        out.str("");
        // Keeps runLine's result, letting a test see whether the console goes on running.
        running = console.runLine(line);
        return out.str();
    }
    std::string screen() { return run("screen"); }

    // Declared first so virtual time is in place before launch and is destroyed after the
    // application.
    VirtualTime time;
    LaunchedTestApplication app;
    // Refers into the launched application's delegate, so it must follow `app` in declaration
    // order.
    Log& log = app.delegate.log;
    std::ostringstream out;
    // Built after `out`, the stream it prints into.
    console::Console console{out};
    bool running = true;
};

}  // namespace corvanella::test
