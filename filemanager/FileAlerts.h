#pragma once
// The one-button alerts of the file manager's screens. Title and message pass through the
// localized string table; the button reads "Ok". Any thread: the alert is shown on the main
// thread (at once when called there).

#include <string_view>

namespace corvanella {

void showFileAlert(std::string_view title, std::string_view message);
// "Error" with "%@\n%@" filled with "An error occurred" and the reason (exception handlers).
void showFileErrorAlert(std::string_view reason);

}  // namespace corvanella
