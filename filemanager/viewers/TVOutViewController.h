#pragma once
// The "Open with TV-Out" view of a file: the file in a web view of its own screen (interface
// file "TVOutViewController"); nothing is placed on the external screen itself. While it is
// shown it is the delegate of its navigation controller: the file loads as the screen is about
// to show, and the web view is emptied as soon as another screen is about to show; once the
// screen has left the stack it stops being the delegate. Main thread only.

#include <memory>
#include <string>

#include "core/filestore/FileItem.h"
#include "platform/uikit/NavigationController.h"
#include "platform/webkit/WebView.h"

namespace corvanella {

class TVOutViewController : public platform::ui::ViewController,
                            public platform::ui::NavigationControllerDelegate {
  public:
    TVOutViewController();
    ~TVOutViewController() override;

    const std::shared_ptr<platform::web::WebView>& tvOutWebView() const { return tvOutWebView_; }
    const std::shared_ptr<FileItem>& fileItem() const { return fileItem_; }
    void setFileItem(std::shared_ptr<FileItem> item) { fileItem_ = std::move(item); }

    // Loads the file into the web view.
    void reload();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    void navigationControllerWillShowViewControllerAnimated(platform::ui::NavigationController&,
                                                            platform::ui::ViewController& shown,
                                                            bool animated) override;

  private:
    // The file's own address when it came from another application, else the file in
    // Documents.
    std::string fileAddress() const;

    void stopBeingDelegate(platform::ui::NavigationController& navigation);

    std::shared_ptr<platform::web::WebView> tvOutWebView_;
    std::shared_ptr<FileItem> fileItem_;
    // The navigation controller whose delegate this screen was last told it is.
    std::weak_ptr<platform::ui::Responder> navigation_;
};

}  // namespace corvanella
