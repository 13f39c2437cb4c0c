#pragma once
// What the console shows: the visible screen as lines of plain text, each line one thing on it,
// with what a finger on that thing does. Walked from the key window: the controller on top of
// the presentation chain (what it covers is not shown), then the last modal dialog shown, then
// the visible action sheet, then the visible alert. Hidden views, views of controllers not on
// screen (the pages of a navigation stack below its top, the tabs not selected) and views lying
// wholly outside the window are not shown, so they cannot be tapped; but what a row that
// scrolls only sideways holds (the browser's tab strip) is all shown, and a tap drags the row
// until the thing tapped shows.
//
// Layout, one element per line; names and texts are quoted and escaped as commands take them
// (CommandParser.h), so a name can be copied from the screen into a command:
//
//   screen phone portrait active        device, interface orientation, application state
//   tab "Files" selected badge "3"      the tab bar, left to right
//   title "Downloads"                   a navigation bar: its title (or its title view's content),
//   back "Browser"                        the back button, the left and the right bar buttons;
//   bar-button "Add"                      system items by name (Add, Done, Edit, Trash, ...),
//                                         image-only ones by accessibility label (the item's,
//                                         else its image's), else image name
//   more 3 rows above                   a table: rows above its page (scroll up to see them),
//   header "Today"                        section header titles,
//   row "a.mp3" detail "3 MB" disclosure  rows (their text, detail, the image's accessibility
//                                         label, accessory, selected; a row
//                                         without text is named by its detail, else by its
//                                         text field (label, placeholder, text), else "row N",
//                                         N counting the table's rows from 1; while a search
//                                         bar heading the table shows its results table over
//                                         them, they are left out),
//     label "Paused"                      further content of a row, indented by two blanks,
//   footer "2 files"                      section footer titles,
//   more 12 rows below                    rows below its page
//   label "Free space"                  the views of the screen, back to front
//   button "Upload"                     by title, else accessibility label (the button's, else
//                                         its image's), else image name
//   field "Name" text "abc" focused     a text field by label (accessibility), else placeholder;
//   field "Password" secure text "***"    a secure field's text is masked
//   text-view "Notes" text "..."
//   search "Search" text "x"            a search bar; its cancel button and scope buttons follow
//   switch "Block ads" on               a switch in a row is named after the row
//   segment "List" selected             one line per segment
//   slider "Volume" 0.50                a slider and its value
//   picker "Sleep after" 1:30           a count-down picker and its hours and minutes
//   progress 0.40
//   spinner                             a turning activity indicator
//   view "Artwork"                      a touchable view, by its accessibility label (a label
//                                         inside it that reads the same is not repeated); an
//                                         image view adds its image's label (image "Held")
//   image "Selected"                    an image named for accessibility
//   page "News" address "http://a/"     a web view: its page's title, its address and, while it
//     more 40 lines above                 loads, " loading" and how far it got (0.50); then what
//     text "Today the weather..."         the page shows a reader, in reading order: its visible
//     link "Next page"                    text, its links and buttons by their text (a tap scrolls
//     page-button "Send"                  the page to its target), its videos by their
//     video "clip.mp4" playing            description or their movie's file name (a tap starts
//     more lines below                    one; " playing" while it plays), kPageLines lines
//                                         from where the console reads it; `scroll` reads on
//                                         (a page at another address is read from its top)
//   bar-button "Trash"                  a toolbar's buttons
//   popover                             a popover (tablet) over the screen: its content,
//     title "Bookmarks"                     indented; a tap on anything else on the screen (but
//     row "Top Sites"                       for the views the popover lets through) closes it
//                                           and does nothing more
//   menu                                the edit menu over a selection (`select` a page's text
//     menu-item "Share"                     line), the items it offers
//   dialog                              a modal dialog over the screen (a job's progress),
//     label "Copying"                       then its content and its buttons, indented
//     button "Cancel"
//   sheet "Sort by"                     the visible action sheet: title, then its buttons
//   sheet-button "Delete" destructive
//   alert "Error"                       the visible alert: title, message, fields, buttons
//   message "The file is gone."
//   alert-button "OK" cancel
//   keyboard focused                    the keyboard is up for a field that is not shown (the
//                                         passcode screen takes its digits so): typing goes there
//                                       a blank line ends the screen
//
// " focused" ends the line of the field that takes typing, " disabled" that of a control that
// takes no taps. While a dialog, an alert or a sheet is shown, only its own lines (the last
// shown's) take taps. A screen laid over a navigation controller's view (the audio player
// flips its song info and now-playing list in so) covers that controller's bar and pages: only
// the screen in front shows.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {
class Control;
class TableView;
class View;
}  // namespace platform::ui
namespace platform::web {
class WebView;
}  // namespace platform::web

namespace corvanella::console {

struct ScreenElement {
    std::string kind;
    std::optional<std::string> name;  // the text it is shown and tapped by; none: no name slot
    std::string details;              // the rest of the line
    int depth = 0;
    bool enabled = true;
    bool covered = false;  // beneath the shown alert or sheet
    bool focused = false;
    std::function<bool()> tap;         // answers whether the tap was taken; none: takes no taps
    std::function<bool(double)> hold;  // a finger held for that many seconds
    std::function<bool()> select;      // a page's text line: a finger selects its text
    std::function<bool()> swipeDelete;
    std::function<bool()> editControl;             // a row's insert or delete control, editing
    std::function<bool(std::size_t)> moveTo;       // a row's reorder control, to a row (from 0)
    std::function<bool()> accessory;               // a row's accessory button (or accessory view)
    std::function<void(std::string_view)> type;    // while focused
    std::function<void()> pressReturn;             // the return key, while focused
    std::function<void()> backspace;               // the delete key, while focused
    std::function<std::string()> text;             // what a field holds
    std::weak_ptr<platform::ui::Control> control;  // a slider or a picker, for the finger on it
    std::weak_ptr<platform::ui::View> touchable;   // a named view a finger can drag
    std::weak_ptr<platform::ui::View> place;       // the view a finger touches to reach it

    std::string line() const;
};

// The lines of a page shown at once.
inline constexpr std::size_t kPageLines = 40;

// A page on the screen and where the console reads it.
struct PageOnScreen {
    std::weak_ptr<platform::web::WebView> page;
    std::size_t first = 0;  // the first line shown, from 0
    bool more = false;      // lines follow the shown ones
};

// The console reads the page from line `first` on (until the page shows another address).
void setReadingPosition(platform::web::WebView& page, std::size_t first);

struct Screen {
    std::string header;
    std::vector<ScreenElement> elements;
    // The tables on the screen, back to front, that a finger can scroll (none while an alert or
    // a sheet is shown).
    std::vector<std::weak_ptr<platform::ui::TableView>> tables;
    // The pages on the screen, back to front (none while an alert or a sheet is shown).
    std::vector<PageOnScreen> pages;

    std::string text() const;
};

Screen describeScreen();

}  // namespace corvanella::console
