#pragma once
// The console's command language. One command per line; words are separated by blanks and
// text goes in double quotes, with the escapes \" \\ \n \t and \xHH (one byte). A blank line,
// or one whose first word starts with '#', holds no command.
//
//   screen                      print the screen again
//   tap "TITLE" [N]             the Nth (from 1) tappable thing shown with that text
//   type "TEXT"                 into the focused field; \n is the return key
//   swipe-delete "ROW"          swipe the row and confirm its delete button
//   back                        the navigation bar's back button
//   rotate portrait|landscape
//   background | foreground
//   open-url "URL"              another application hands the URL over
//   wait SECONDS                run the run loop for that long (0 to 86400)
//   quit                        terminate as the platform would
//
// Text is taken as it stands: nothing in it is ever read as a command.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvanella::console {

struct Command {
    enum class Verb {
        Screen,
        Tap,
        Type,
        SwipeDelete,
        Back,
        Rotate,
        Background,
        Foreground,
        OpenURL,
        Wait,
        Quit,
    };

    Verb verb = Verb::Screen;
    std::string text;            // tap, type, swipe-delete, open-url
    std::size_t occurrence = 1;  // tap: which of several with the same text, from 1
    bool landscape = false;      // rotate
    double seconds = 0;          // wait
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
