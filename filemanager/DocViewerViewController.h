#pragma once
// Stands for the document viewer until it is built: a screen titled with the file's name that
// keeps the record it was given; it shows nothing of the file.

#include <memory>

#include "platform/uikit/ViewController.h"

namespace platform::ui {
class TabBarController;
}

namespace corvanella {

class FileItem;

class DocViewerViewController : public platform::ui::ViewController {
  public:
    DocViewerViewController() : platform::ui::ViewController("DocViewerViewController") {}

    void setTabBarController(std::weak_ptr<platform::ui::TabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    const std::shared_ptr<FileItem>& fileItem() const { return fileItem_; }
    void setFileItem(std::shared_ptr<FileItem> item) { fileItem_ = std::move(item); }
    void reload();

  private:
    std::weak_ptr<platform::ui::TabBarController> tabBarController_;
    std::shared_ptr<FileItem> fileItem_;
};

}  // namespace corvanella
