#pragma once
// The one modal progress dialog of the long file jobs: a title, the item in hand with its bar,
// a bar for the whole job, the caller's buttons and, for steps without measurable progress, a
// "Processing..." state with a spinner.
//
// The dialog belongs to the main thread, yet the worker that does the job drives it: creating
// it and every operation below may be called from any thread, and from a worker they block
// until the main loop has carried them out. So the main thread must never wait for such a
// worker. The base's button titles, button closure and motion-effect switch are plain settings,
// set before show(); the closure runs on the main thread and closes the dialog itself.

#include <memory>
#include <string>

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/CustomAlertView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ProgressView.h"

namespace corvanella {

class ProgressIOSAlertView : public platform::ui::CustomAlertView {
    struct Token {};

  public:
    // Builds the dialog and its content view on the main thread.
    static std::shared_ptr<ProgressIOSAlertView> create();
    explicit ProgressIOSAlertView(Token);

    void setTitle(std::string title);
    void setCurrentStatusLabelText(std::string text);
    // 0 to 1; values outside show as the bar's limits.
    void setCurrentStatusProgress(double progress);
    void setTotalStatusProgress(double progress);
    // Hides the item label, the "Total:" label and both bars; shows "Processing..." and turns
    // the spinner. hideProcessingMsg goes back.
    void showProcessingMsg();
    void hideProcessingMsg();
    void show() override;
    void dismiss();

    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::Label>& processingLabel() const { return processingLabel_; }
    const std::shared_ptr<platform::ui::Label>& currentStatusLabel() const {
        return currentStatusLabel_;
    }
    const std::shared_ptr<platform::ui::Label>& totalStatusLabel() const {
        return totalStatusLabel_;
    }
    const std::shared_ptr<platform::ui::ProgressView>& currentProgressView() const {
        return currentProgressView_;
    }
    const std::shared_ptr<platform::ui::ProgressView>& totalProgressView() const {
        return totalProgressView_;
    }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& processingIndicatorView() const {
        return processingIndicatorView_;
    }

  private:
    void buildContentView();
    void _setTitle(std::string title);
    void _setCurrentStatusLabelText(std::string text);
    void _setCurrentStatusProgress(double progress);
    void _setTotalStatusProgress(double progress);
    void _showProcessingMsg();
    void _hideProcessingMsg();
    void showProcessingState(bool processing);

    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> processingLabel_;
    std::shared_ptr<platform::ui::Label> currentStatusLabel_;
    std::shared_ptr<platform::ui::Label> totalStatusLabel_;
    std::shared_ptr<platform::ui::ProgressView> currentProgressView_;
    std::shared_ptr<platform::ui::ProgressView> totalProgressView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> processingIndicatorView_;
};

}  // namespace corvanella
