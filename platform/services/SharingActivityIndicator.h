#pragma once
// Stands in for the sharing kit's activity indicator: one process-wide notice that shows a
// short text while a file is handed to another application, until it is hidden. Main thread.

#include <optional>
#include <string>

namespace platform::services {

class SharingActivityIndicator {
  public:
    static void showText(std::string text);
    static void hide();
    // The text shown, none while hidden.
    static std::optional<std::string> text();
};

}  // namespace platform::services
