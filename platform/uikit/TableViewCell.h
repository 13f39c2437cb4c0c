/*
 * Declares the table cell, its style, accessory, selection and editing enums, and the state that
 * the layout in the matching source file reads. Nearly all properties are plain fields behind
 * getters and setters that store the value and do nothing else. The only exceptions are the lazily
 * built subviews, the editing setter and layoutSubviews. Each non-animated setter forwards to a
 * virtual animated variant, so a subclass overrides one method to react to both.
 */
#pragma once
// Stands in for the platform's table cell: one row's view. The content view, labels and image
// view are made on first use, as on the platform (a default-style cell has no detail label).
// The table sets the editing, selection and delete-confirmation states it shows.

#include <memory>
#include <string>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"

namespace platform::ui {

enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType {
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3,
    DetailButton = 4,
};
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class TableViewCellEditingStyle { None = 0, Delete = 1, Insert = 2 };

// Derives from View, so the table can add it to the view tree and resize it like any other view.
class TableViewCell : public View {
  public:
    // The style is fixed at construction, and no setter changes it afterwards.
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});

    TableViewCellStyle style() const { return style_; }
    // An empty identifier is the default; the cell only stores it.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // These accessors create their view on first call, so even reading them changes the view tree.
    const std::shared_ptr<View>& contentView();
    const std::shared_ptr<Label>& textLabel();
    // nullptr for the default style.
    std::shared_ptr<Label> detailTextLabel();
    const std::shared_ptr<ImageView>& imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    // Storing a new accessory does not request a layout. The new right inset takes effect at the
    // next layout the cell gets for another reason.
    void setAccessoryType(TableViewCellAccessoryType type) { accessoryType_ = type; }
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view) { accessoryView_ = std::move(view); }
    TableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    // Only stored; layoutSubviews reads accessoryType_ and accessoryView_, not this field.
    void setEditingAccessoryType(TableViewCellAccessoryType type) { editingAccessoryType_ = type; }
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    // Only stored; the layout never places the background views.
    void setBackgroundView(std::shared_ptr<View> view) { backgroundView_ = std::move(view); }
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> v) {
        selectedBackgroundView_ = std::move(v);
    }
    long indentationLevel() const { return indentationLevel_; }
    // The level is multiplied by indentationWidth_ to shift the image and labels right. A negative
    // level moves them left of the margin.
    void setIndentationLevel(long level) { indentationLevel_ = level; }
    double indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(double width) { indentationWidth_ = width; }

    bool selected() const { return selected_; }
    // Non-virtual, so it always goes through the overridable animated form with animated set to
    // false.
    void setSelected(bool selected) { setSelectedAnimated(selected, false); }
    virtual void setSelectedAnimated(bool selected, bool animated);
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlightedAnimated(highlighted, false); }
    virtual void setHighlightedAnimated(bool highlighted, bool animated);
    bool editing() const { return editing_; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    virtual void setEditingAnimated(bool editing, bool animated);
    bool showingDeleteConfirmation() const { return showingDeleteConfirmation_; }
    // The editing control the table shows for the row.
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }

    // Before the table hands the cell out again from its reuse pool.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

    // Kept by the table.
    void setShowingDeleteConfirmation(bool showing) { showingDeleteConfirmation_ = showing; }
    // The left inset in layoutSubviews depends on this value, but setting it does not request a
    // layout.
    void setEditingStyle(TableViewCellEditingStyle style) { editingStyle_ = style; }

  private:
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    // Null until contentView() is first called; layoutSubviews uses null as the sign that there is
    // nothing to lay out.
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    // Stays null for the default style, because detailTextLabel() never creates it there.
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    TableViewCellAccessoryType editingAccessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    long indentationLevel_ = 0;
    // 10 points per indentation level unless changed.
    double indentationWidth_ = 10;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool showingDeleteConfirmation_ = false;
    // None here means that editing adds no left inset until the table sets a real style.
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
};

}  // namespace platform::ui
