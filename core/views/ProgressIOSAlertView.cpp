/*
 * Builds the progress dialog's content and routes every public call through onMainThread, which
 * runs the matching underscore method on the main thread and returns only after it has run. create
 * is the only maker, because the constructor needs the private Token. buildContentView lays the
 * rows out from top to bottom, placing each one below the row before it. The processing label and
 * spinner take the place of the status rows, and showProcessingState switches between the two
 * sets.
 */
#include "core/views/ProgressIOSAlertView.h"

#include "platform/foundation/RunLoop.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The content area is 290 by 160. Rows start 7 in and are 276 wide, which leaves 7 on each side.
constexpr ui::Size kContentSize{290, 160};
constexpr double kRowX = 7;
constexpr double kRowWidth = 276;
constexpr double kBarHeight = 2;

// Runs `action` on the main thread: at once there, else waiting for the main loop.
void onMainThread(const std::function<void()>& action) {
    fnd::RunLoop::main().postAndWait(action);
}

std::shared_ptr<ui::Label> makeLabel(const std::string& text, const ui::Font& font, double y) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(ui::Color::blackColor());
    label->setBackgroundColor(ui::Color::clearColor());
    // The width is fixed to the row and the height is given as 0, so the label gets whatever
    // height its text and font need at 276 wide.
    const double height = label->sizeThatFits({kRowWidth, 0}).height;
    label->setFrame({{kRowX, y}, {kRowWidth, height}});
    return label;
}

std::shared_ptr<ui::ProgressView> makeBar(double y) {
    auto bar = std::make_shared<ui::ProgressView>();
    bar->setFrame({{kRowX, y}, {kRowWidth, kBarHeight}});
    return bar;
}

}  // namespace

std::shared_ptr<ProgressIOSAlertView> ProgressIOSAlertView::create() {
    std::shared_ptr<ProgressIOSAlertView> dialog;
    // The closure writes dialog through a reference. This holds because onMainThread returns only
    // after the closure has run.
    onMainThread([&] {
        dialog = std::make_shared<ProgressIOSAlertView>(Token{});
        dialog->buildContentView();
    });
    return dialog;
}

ProgressIOSAlertView::ProgressIOSAlertView(Token) {}

// Each row's place follows from the one above it.
void ProgressIOSAlertView::buildContentView() {
    auto content = std::make_shared<ui::View>(ui::Rect{{0, 0}, kContentSize});
    const ui::Font systemFont = ui::Font::systemFontOfSize(ui::Font::systemFontSize());

    titleLabel_ = makeLabel("Title", ui::Font::boldSystemFontOfSize(22), 10);
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    // For example, if the title is 27 high it ends at y 37, so this label starts at 52 and its bar
    // starts 5 below the label's bottom.
    currentStatusLabel_ =
        makeLabel("current status:", systemFont, titleLabel_->frame().maxY() + 15);
    currentProgressView_ = makeBar(currentStatusLabel_->frame().maxY() + 5);
    totalStatusLabel_ = makeLabel("Total:", systemFont, currentProgressView_->frame().maxY() + 20);
    totalProgressView_ = makeBar(totalStatusLabel_->frame().maxY() + 5);
    // This has the same y as the item label on purpose: showProcessingState never shows the two
    // together.
    processingLabel_ = makeLabel("Processing...", systemFont, titleLabel_->frame().maxY() + 15);
    processingLabel_->setHidden(true);
    processingIndicatorView_ =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    const ui::Size spinner = processingIndicatorView_->bounds().size;
    // Centred across the 290-wide content, so a 20-wide spinner gets x 135; it sits 30 below the
    // processing label.
    processingIndicatorView_->setFrame(
        {{(kContentSize.width - spinner.width) / 2, processingLabel_->frame().maxY() + 30},
         spinner});

    for (const std::shared_ptr<ui::View>& view : std::initializer_list<std::shared_ptr<ui::View>>{
             titleLabel_, currentStatusLabel_, currentProgressView_, totalStatusLabel_,
             totalProgressView_, processingLabel_, processingIndicatorView_})
        content->addSubview(view);
    setContentView(std::move(content));
}

void ProgressIOSAlertView::setTitle(std::string title) {
    // title is captured by reference and moved inside the closure; this works because the call
    // waits until the closure is done.
    onMainThread([&] { _setTitle(std::move(title)); });
}

void ProgressIOSAlertView::setCurrentStatusLabelText(std::string text) {
    onMainThread([&] { _setCurrentStatusLabelText(std::move(text)); });
}

void ProgressIOSAlertView::setCurrentStatusProgress(double progress) {
    onMainThread([&] { _setCurrentStatusProgress(progress); });
}

void ProgressIOSAlertView::setTotalStatusProgress(double progress) {
    onMainThread([&] { _setTotalStatusProgress(progress); });
}

void ProgressIOSAlertView::showProcessingMsg() {
    onMainThread([&] { _showProcessingMsg(); });
}

void ProgressIOSAlertView::hideProcessingMsg() {
    onMainThread([&] { _hideProcessingMsg(); });
}

void ProgressIOSAlertView::show() {
    onMainThread([&] { CustomAlertView::show(); });
}

void ProgressIOSAlertView::dismiss() {
    onMainThread([&] { close(); });
}

void ProgressIOSAlertView::_setTitle(std::string title) {
    titleLabel_->setText(std::move(title));
}

void ProgressIOSAlertView::_setCurrentStatusLabelText(std::string text) {
    currentStatusLabel_->setText(std::move(text));
}

void ProgressIOSAlertView::_setCurrentStatusProgress(double progress) {
    currentProgressView_->setProgress(progress);
}

void ProgressIOSAlertView::_setTotalStatusProgress(double progress) {
    totalProgressView_->setProgress(progress);
}

void ProgressIOSAlertView::_showProcessingMsg() {
    showProcessingState(true);
}

void ProgressIOSAlertView::_hideProcessingMsg() {
    showProcessingState(false);
}

void ProgressIOSAlertView::showProcessingState(bool processing) {
    // true hides the four progress rows and shows the processing label with a turning spinner.
    // false restores them; the processing label starts hidden from buildContentView.
    currentStatusLabel_->setHidden(processing);
    totalStatusLabel_->setHidden(processing);
    currentProgressView_->setHidden(processing);
    totalProgressView_->setHidden(processing);
    processingLabel_->setHidden(!processing);
    if (processing)
        processingIndicatorView_->startAnimating();
    else
        processingIndicatorView_->stopAnimating();
}

}  // namespace corvanella
