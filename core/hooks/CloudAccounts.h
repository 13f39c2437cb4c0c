#pragma once
// The cloud account list as the file manager uses it: the picker of an upload's destination
// folder. The list lives with the cloud screens above; the shell installs what makes it. Main
// thread only.

#include <memory>

#include "platform/foundation/URL.h"

namespace platform::ui {
class ViewController;
}

namespace corvanella {

// Told of the folder chosen in an account list in folder-selection mode. The list does not
// dismiss itself: the receiver does.
class TQFileServiceSessionListControllerDelegate {
  public:
    virtual ~TQFileServiceSessionListControllerDelegate() = default;
    virtual void fileServiceSessionListControllerFolderPathURL(platform::ui::ViewController&,
                                                               const platform::fnd::URL&) {}
};

class CloudAccounts {
  public:
    virtual ~CloudAccounts() = default;
    // A new account list made from its interface file; its view is not loaded yet.
    virtual std::shared_ptr<platform::ui::ViewController> makeSessionList() = 0;
    // Not owned: the caller clears it before it goes.
    virtual void setSessionListDelegate(platform::ui::ViewController& list,
                                        TQFileServiceSessionListControllerDelegate* delegate) = 0;
    virtual void setSessionListFolderSelectionMode(platform::ui::ViewController& list,
                                                   bool mode) = 0;
};

}  // namespace corvanella
