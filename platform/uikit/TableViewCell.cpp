/*
 * Builds a table row's views on demand and lays them out. Each accessor creates its view on first
 * call, puts it inside the content view (which it creates first if needed) and marks the cell for
 * layout, so the views exist only once asked for. layoutSubviews reads the style, editing and
 * accessory state and the indentation fields, narrows the content view between the editing control
 * and the accessory, and then places the image and the labels in what remains. The state setters
 * only store their value; of them, only setEditingAnimated asks for a new layout.
 */
#include "platform/uikit/TableViewCell.h"

namespace platform::ui {

namespace {

// Used three times: as the left inset of the first view, as the gap after the image, and as the
// right inset of the labels.
constexpr double kMargin = 15;
constexpr double kAccessoryWidth = 33;
constexpr double kEditingControlWidth = 38;
constexpr double kValue2TitleWidth = 90;

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{{0, 0}, {320, 44}}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setAutoresizingMask(kViewAutoresizingFlexibleWidth);
}

const std::shared_ptr<View>& TableViewCell::contentView() {
    // The content view starts at the cell's current bounds and follows the cell's size afterwards,
    // so later bounds changes need no extra code here.
    if (!contentView_) {
        contentView_ = std::make_shared<View>(bounds());
        contentView_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                          kViewAutoresizingFlexibleHeight);
        addSubview(contentView_);
        setNeedsLayout();
    }
    return contentView_;
}

const std::shared_ptr<Label>& TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setFont(Font::boldSystemFontOfSize(18));
        // Going through contentView() rather than the field makes sure the content view exists
        // before the label is added to it.
        contentView()->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // No label is created for this style, so a caller must check for null.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setFont(Font::systemFontOfSize(14));
        // Subtitle and Value2 keep the label's default alignment; only Value1 pushes the detail
        // text to the right edge.
        if (style_ == TableViewCellStyle::Value1)
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
        contentView()->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView()->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setSelectedAnimated(bool selected, bool) {
    // The animated flag is ignored, and no layout is requested because nothing in layoutSubviews
    // reads selection.
    selected_ = selected;
}

void TableViewCell::setHighlightedAnimated(bool highlighted, bool) {
    highlighted_ = highlighted;
}

void TableViewCell::setEditingAnimated(bool editing, bool) {
    editing_ = editing;
    // Needed because the content view's left inset depends on editing.
    setNeedsLayout();
}

// The platform's layout, simplified: the editing control takes the left, the accessory the
// right; the image stands first, then the labels by style.
void TableViewCell::layoutSubviews() {
    const Rect b = bounds();
    // The editing control takes space only while editing and when the table gave the row an
    // editing style other than None.
    const double left =
        editing_ && editingStyle_ != TableViewCellEditingStyle::None ? kEditingControlWidth : 0;
    // Either a custom accessory view or a standard accessory type reserves the same 33 points on
    // the right.
    const bool accessory = accessoryView_ || accessoryType_ != TableViewCellAccessoryType::None;
    const double right = accessory ? kAccessoryWidth : 0;
    if (contentView_) contentView_->setFrame({{left, 0}, {b.width() - left - right, b.height()}});
    // Without a content view no labels or image can have been added, so there is nothing else to
    // place.
    if (!contentView_) return;
    const Rect content = contentView_->bounds();
    // For example, indentation level 2 at the default width 10 gives x = 15 + 20 = 35.
    double x = kMargin + double(indentationLevel_) * indentationWidth_;
    // An image view without an image takes no room, and the labels start at the margin.
    if (imageView_ && imageView_->image()) {
        const Size size = imageView_->image()->size();
        imageView_->setFrame({{x, (content.height() - size.height) / 2}, size});
        x += size.width + kMargin;
    }
    // For example, a 320-wide cell with an accessory and no editing has a content width of 287;
    // with x = 15 this leaves 287 − 15 − 15 = 257. The width is clamped at 0 for narrow cells.
    const double width = std::max(0.0, content.width() - x - kMargin);
    const double h = content.height();
    Rect text{{x, 0}, {width, h}};
    Rect detail{};
    switch (style_) {
        case TableViewCellStyle::Default:
            break;
        case TableViewCellStyle::Subtitle:
            text = {{x, 0}, {width, h / 2}};
            detail = {{x, h / 2}, {width, h / 2}};
            break;
        case TableViewCellStyle::Value1:
            text = {{x, 0}, {width / 2, h}};
            detail = {{x + width / 2, 0}, {width / 2, h}};
            break;
        case TableViewCellStyle::Value2:
            text = {{x, 0}, {kValue2TitleWidth, h}};
            // The title keeps its fixed 90 points even when the width is smaller; only the detail
            // width is clamped at 0.
            detail = {{x + kValue2TitleWidth, 0}, {std::max(0.0, width - kValue2TitleWidth), h}};
            break;
    }
    if (textLabel_) textLabel_->setFrame(text);
    if (detailTextLabel_) detailTextLabel_->setFrame(detail);
}

}  // namespace platform::ui
