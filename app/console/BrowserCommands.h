#pragma once
// The console's commands for the browser screen, done with the fingers and keys a person
// would use. Main thread only.

#include <string>

#include "app/console/CommandRunner.h"
#include "app/console/ScreenDescriber.h"

namespace corvanella::console {

// A page that a command sets loading, at once or in the short steps it sets off, is waited for
// before the screen is printed: its load has this long to start once those steps ran...
inline constexpr double kPageLoadStartWait = 0.5;
// ...and this long to end (a page still loading then shows as loading); an alert, a sheet or a
// dialog that comes up meanwhile ends the wait.
inline constexpr double kPageLoadLimit = 10;

// `go "TEXT"`: a tap on the browser's address bar, its text deleted, TEXT typed and the Go key
// pressed; the browser decides whether TEXT is an address or words to search the web for.
CommandOutcome goToAddress(const std::string& text);

// Whether a tap on the element may load a page: a page's link or button, or a button or row of
// the screen while it shows a page (the browser's back and forward, a bookmark or history row).
bool tapMayLoadAPage(const ScreenElement& element);
// Runs the main loop while a web view on the screen starts and ends a load (see above).
void waitForPageLoad();

}  // namespace corvanella::console
