#pragma once
// The view of a platform screen this machine has no real one for (a movie, a PDF, a mail being
// written): a label for each line of what it shows, from the top of the screen down, and its
// buttons in a row at the bottom. It lets a person see what is open and leave it the way the
// real screen is left.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Label;
class View;

struct StandInButton {
    std::string title;
    std::function<void()> action;
};

struct StandInScreen {
    std::shared_ptr<View> view;
    std::vector<std::shared_ptr<Label>> lines;  // one a line, to be told again later
};

StandInScreen makeStandInScreen(const std::vector<std::string>& lines,
                                std::vector<StandInButton> buttons);

// The view alone, for a screen whose lines never change.
std::shared_ptr<View> makeStandInScreenView(const std::vector<std::string>& lines,
                                            std::vector<StandInButton> buttons);

}  // namespace platform::ui
