#pragma once
// Stands in for the platform's "Open in" hand-over: for a file, a menu of the applications that
// take it, and the hand-over to the one the user chooses. The applications installed on the
// device are a process-wide list that tests and the console fill (by name and the file
// extensions each takes); a hand-over is recorded, nothing is started. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

namespace platform::ui {
class View;
}

namespace platform::services {

class DocumentInteractionController;

class DocumentInteractionControllerDelegate {
  public:
    virtual ~DocumentInteractionControllerDelegate() = default;
    virtual void documentInteractionControllerWillBeginSendingToApplication(
        DocumentInteractionController&, const std::string&) {}
    virtual void documentInteractionControllerDidEndSendingToApplication(
        DocumentInteractionController&, const std::string&) {}
    virtual void documentInteractionControllerDidDismissOptionsMenu(
        DocumentInteractionController&) {}
};

struct HandOver {
    std::string application;
    std::string filePath;
};

class DocumentInteractionController
    : public fnd::Object,
      public std::enable_shared_from_this<DocumentInteractionController> {
  public:
    // `filePath`: the absolute path of the file to hand over.
    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(
        std::string filePath);
    explicit DocumentInteractionController(std::string filePath);

    const std::string& filePath() const { return filePath_; }
    DocumentInteractionControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(DocumentInteractionControllerDelegate* delegate) { delegate_ = delegate; }

    // Shows the menu in `view`; NO, and nothing shown, when no application takes the file.
    bool presentOpenInMenuFromRectInViewAnimated(const ui::Rect& rect,
                                                 const std::shared_ptr<ui::View>& view,
                                                 bool animated);
    void dismissMenuAnimated(bool animated);
    bool menuVisible() const { return menuVisible_; }
    // The applications the menu offers.
    std::vector<std::string> menuApplications() const;

    // The user's choice in the menu: the file goes to that application and the menu closes.
    bool simulateChooseApplication(const std::string& application);

    // The device's applications; an empty extension list takes every file.
    static void installApplication(std::string name, std::vector<std::string> extensions);
    static void removeAllApplications();
    // The menu on screen, if any.
    static std::shared_ptr<DocumentInteractionController> visibleMenu();
    static std::vector<HandOver> handOvers();
    static void removeAllHandOvers();

  private:
    std::string filePath_;
    DocumentInteractionControllerDelegate* delegate_ = nullptr;
    bool menuVisible_ = false;
};

}  // namespace platform::services
