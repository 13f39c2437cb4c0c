#pragma once
// Stands for a tab's screen whose subsystem is not part of the program yet (downloads, files,
// settings): an empty screen with the tab's title.

#include <string>

#include "platform/uikit/ViewController.h"

namespace corvanella {

class PlaceholderViewController : public platform::ui::ViewController {
  public:
    explicit PlaceholderViewController(std::string title) { setTitle(std::move(title)); }
};

}  // namespace corvanella
