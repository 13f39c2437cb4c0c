#pragma once
// How the engine tells the user about a download outside its own screen: the error alert, and
// local notifications while the application is in the background. Main thread only.

#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace corvanella {

// An alert "Download Error" with `message` and "Ok".
void showDownloadErrorAlert(std::string_view message);
// The same alert, "Error! " with the error's description and its failure reason.
void showDownloadFailureAlert(const platform::fnd::Error& error);
// An alert with a title, a message and "Ok".
void showOkAlert(std::string_view title, std::string_view message);

bool isApplicationInBackground();
// A local notification presented at once, with the action "View" and the default sound.
void presentDownloadNotification(std::string body, platform::fnd::Value::Dictionary userInfo);

}  // namespace corvanella
