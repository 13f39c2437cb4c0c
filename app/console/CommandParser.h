#pragma once
// The console's command language. One command per line; words are separated by blanks and
// text goes in double quotes, with the escapes \" \\ \n (the return key) \b (the delete key)
// \t and \xHH (one byte). A blank line, or one whose first word starts with '#', holds no
// command. The commands, as `help` lists them, are in kCommandHelp below.
//
// Text is taken as it stands: nothing in it is ever read as a command.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvanella::console {

inline constexpr std::string_view kCommandHelp =
    "screen                     print the screen again\n"
    "tap \"TEXT\" [N]             tap the Nth (from 1) thing shown with that text; a row that\n"
    "                           lies off the table's page is scrolled to first\n"
    "hold \"TEXT\" [N]            hold a finger on the Nth thing shown with that text for 1.5 s\n"
    "                           (a long press)\n"
    "select \"TEXT\" [N]          select the Nth line of a web page's text with that text, as a\n"
    "                           finger would; the page's edit menu shows over it\n"
    "type \"TEXT\"                type into the field that has the keyboard; \\n is the return\n"
    "                           key, \\b the delete key\n"
    "clear                      empty the field that has the keyboard\n"
    "swipe-delete \"ROW\"         swipe the row and confirm its delete button\n"
    "accessory \"ROW\" [N]        tap the accessory button at the end of the Nth row with that\n"
    "                           text (its info button, or the button shown in its place)\n"
    "edit-control \"ROW\" [N]     while the table is being edited: tap the insert or delete\n"
    "                           control of the Nth row with that text, confirmed\n"
    "move \"ROW\" POSITION        while the table is being edited: drag the row's reorder\n"
    "                           control to that position (from 1) of its section\n"
    "back                       the navigation bar's back button\n"
    "scroll up|down             scroll the table on the screen by a page (without a table,\n"
    "                           read the web page on, or back, by a screen of lines)\n"
    "scroll to \"TEXT\"           scroll the table (or read the web page) on the screen until\n"
    "                           that text shows\n"
    "rotate portrait|landscape  turn the device\n"
    "background | foreground    send the application to the background, bring it back\n"
    "memory-warning             the system warns the application that memory runs low\n"
    "open-url \"URL\"             another application hands the URL over\n"
    "tap-notification \"TEXT\"    tap the latest notification (printed as `notification ...`\n"
    "                           when it came) whose text or action holds TEXT\n"
    "display connect|disconnect plug an external display (TV-out) in, or take it out\n"
    "wait SECONDS               let time pass (0 to 86400), printing the screen whenever it\n"
    "                           changed, at most once a second\n"
    "wait-for \"TEXT\" [SECONDS]  let time pass until the screen, as printed, holds TEXT (its\n"
    "                           lines joined by \\n), printing it whenever it changed, at most\n"
    "                           once a second; if SECONDS (60 unless given) pass first, an\n"
    "                           error and the screen\n"
    "go \"TEXT\"                  type an address or words to search for into the browser's\n"
    "                           address bar and press Go\n"
    "slide \"NAME\" VALUE [SECONDS]\n"
    "                           a finger on the slider's thumb: down, moved to VALUE (over\n"
    "                           SECONDS while time passes, else at once), up\n"
    "drag \"NAME\" DX [SECONDS]  a finger on the view: down, moved DX points sideways (over\n"
    "                           SECONDS while time passes, else at once), up\n"
    "turn \"NAME\" H:MM            turn a count-down picker's wheels to hours and minutes\n"
    "call begin|end             a phone call comes in and takes the sound over, or ends\n"
    "headphones plug|unplug     plug headphones in, or pull them out\n"
    "lock-screen [BUTTON]       print what the lock screen shows of the sound playing; with a\n"
    "                           button, press it first: play, pause, stop, play-pause, next,\n"
    "                           previous; seek-forward|seek-backward SECONDS (held that long);\n"
    "                           position SECONDS (its position bar dragged there)\n"
    "pull                       pull the table on the screen down past its top, so that it\n"
    "                           refreshes (the cloud folder lists)\n"
    "defaults-write \"KEY\" \"TEXT\"\n"
    "                           store TEXT under KEY in the user defaults, as the system's\n"
    "                           defaults tool would (the cloud services' addresses and client\n"
    "                           ids are read when the Cloud tab first shows)\n"
    "help                       this list\n"
    "quit                       terminate as the platform would\n";

// How long wait-for waits unless told: only a hang ends so.
inline constexpr double kWaitForLimit = 60;

struct Command {
    enum class Verb {
        Screen,
        Tap,
        Hold,
        Select,
        Type,
        Clear,
        SwipeDelete,
        Accessory,
        EditControl,
        Move,
        Back,
        Scroll,
        Rotate,
        Background,
        Foreground,
        MemoryWarning,
        OpenURL,
        TapNotification,
        Display,
        Wait,
        WaitFor,
        Go,
        Slide,
        Drag,
        Turn,
        Call,
        Headphones,
        LockScreen,
        Pull,
        DefaultsWrite,
        Help,
        Quit,
    };
    enum class Scrolling { Up, Down, ToText };

    Verb verb = Verb::Screen;
    std::string text;  // tap, hold, select, type, swipe-delete, accessory, open-url, scroll to, go,
                       // slide, turn, wait-for, tap-notification
    std::size_t occurrence =
        1;  // tap, hold, select, accessory: which of several with the same text, from 1
    bool landscape = false;                 // rotate
    bool connect = false;                   // display
    Scrolling scrolling = Scrolling::Down;  // scroll (to the command's text)
    double seconds = 0;  // wait; wait-for: how long at most; slide: how long the finger moves;
                         // lock-screen: how long a seek button is held, where the position bar
                         // goes
    double value =
        0;  // drag: how far sideways; slide: where the thumb goes; turn: the count-down, in seconds
    std::string word;    // call, headphones, lock-screen: what happens (begin, unplug, next...)
    std::string stored;  // defaults-write: the text stored under `text`
    std::size_t position = 1;  // move: where the row goes in its section, from 1
};

struct ParsedLine {
    std::optional<Command> command;  // none for a blank line, a comment or an error
    std::string error;               // one line, empty unless the line is no command
};

ParsedLine parseCommandLine(std::string_view line);

// `text` in double quotes, escaped so that the parser reads it back unchanged; control
// characters are escaped too, so printed text cannot steer a terminal.
std::string quoteText(std::string_view text);

}  // namespace corvanella::console
