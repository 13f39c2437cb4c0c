#pragma once
// A view controller that writes its life into a shared log: "A load", "A will appear",
// "A did appear", "A will disappear", "A did disappear".

#include <string>
#include <vector>

#include "platform/uikit/ViewController.h"

namespace platform::ui {

using Log = std::vector<std::string>;

class RecordingController : public ViewController {
  public:
    RecordingController(std::string name, Log& log, std::string nibName = {})
        : ViewController(std::move(nibName)), name_(std::move(name)), log_(log) {
        setTitle(name_);
    }

    void viewDidLoad() override { log_.push_back(name_ + " load"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + " will appear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " did appear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " will disappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " did disappear"); }

  private:
    std::string name_;
    Log& log_;
};

}  // namespace platform::ui
