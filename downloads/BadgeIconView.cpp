/*
 * Builds the count badge and sizes it to its text. makeWithFrame creates an image view and a label
 * covering the frame, and sets the stretchable image at once. makeFromInterfaceFile takes the
 * given subviews and schedules initialize 0.1 s later on the main run loop; the destructor cancels
 * that request. setBadgeText keeps the first frame width as a floor, then resizes the badge, its
 * background and its label around the measured text.
 */
#include "downloads/BadgeIconView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/StretchableImage.h"
#include "platform/uikit/TextMetrics.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The total horizontal padding, split evenly because the label is centred: 6 points on each side.
constexpr double kPadding = 12;

}  // namespace

std::shared_ptr<BadgeIconView> BadgeIconView::makeWithFrame(const ui::Rect& frame) {
    auto badge = std::make_shared<BadgeIconView>(
        PrivateTag{}, std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, frame.size}),
        std::make_shared<ui::Label>(ui::Rect{{0, 0}, frame.size}), frame);
    badge->addSubview(badge->backgroundImageView_);
    badge->addSubview(badge->label_);
    badge->initialize();
    return badge;
}

std::shared_ptr<BadgeIconView> BadgeIconView::makeFromInterfaceFile(
    std::shared_ptr<ui::ImageView> backgroundImageView, std::shared_ptr<ui::Label> label,
    const ui::Rect& frame) {
    auto badge = std::make_shared<BadgeIconView>(PrivateTag{}, std::move(backgroundImageView),
                                                 std::move(label), frame);
    badge->addSubview(badge->backgroundImageView_);
    badge->addSubview(badge->label_);
    fnd::RunLoop::main().performAfterDelay(badge.get(), "initialize", 0.1,
                                           [raw = badge.get()] { raw->initialize(); });
    return badge;
}

BadgeIconView::BadgeIconView(PrivateTag, std::shared_ptr<ui::ImageView> backgroundImageView,
                             std::shared_ptr<ui::Label> label, const ui::Rect& frame)
    : ui::View(frame),
      backgroundImageView_(std::move(backgroundImageView)),
      label_(std::move(label)) {}

BadgeIconView::~BadgeIconView() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

// The badge image stretches between caps of half its width and half its height, so its rounded
// ends keep their shape however wide the text makes the badge.
void BadgeIconView::initialize() {
    const auto image = ui::Image::imageNamed(kBadgeImageName);
    // If the image is missing, the background keeps whatever image it already had.
    if (!image) return;
    const auto size = image->size();
    // The caps are truncated to whole points: a 31 by 18 image gives caps of 15 and 9.
    backgroundImageView_->setImage(
        ui::StretchableImage::stretchableImageWithLeftCapWidthTopCapHeight(
            image, static_cast<long>(size.width / 2), static_cast<long>(size.height / 2)));
}

void BadgeIconView::setBadgeText(const std::optional<std::string>& text) {
    // The width is recorded on the first call even when that call hides the badge.
    if (!originalWidthKept_) {
        origWidth_ = frame().width();
        originalWidthKept_ = true;
    }
    if (!text) {
        setHidden(true);
        return;
    }
    setHidden(false);
    const double measured = ui::sizeOfText(*text, label_->font()).width;
    // With origWidth 40 and text measuring 20, 30 < 40, so textWidth is 28 and the badge stays 40
    // wide. Text measuring 35 gives 45, not below 40, so textWidth is 35 and the badge becomes 47.
    const double textWidth = measured + 10 < origWidth_ ? origWidth_ - kPadding : measured;
    ui::Rect badge = frame();
    badge.size.width = textWidth + kPadding;
    setFrame(badge);
    const ui::Rect background = backgroundImageView_->frame();
    // The background keeps its origin and takes the badge's new size.
    backgroundImageView_->setFrame({background.origin, badge.size});
    const ui::Rect labelFrame = label_->frame();
    // The badge width is always textWidth plus 12, so the label's x comes out as 6.
    label_->setFrame(
        {{(badge.width() - textWidth) / 2, labelFrame.origin.y}, {textWidth, labelFrame.height()}});
    label_->setText(*text);
}

}  // namespace corvanella
