#pragma once
// Stands in for the platform's table view: rows in sections, asked of a data source, laid out
// top to bottom (table header view, then per section its header, rows and footer, then the
// table footer view) with heights from the delegate. The table shows one page of rows: those
// whose rectangles meet the bounds at the current content offset; it asks the data source for
// their cells (which come back through dequeueReusableCellWithIdentifier when they leave the
// page), and cellForRowAtIndexPath answers only for them.
//
// Counts, titles and heights are asked again on reloadData and after every insert, delete,
// move or reload of rows or sections (or once at endUpdates); the cells of rows that stay keep
// their cells, shifted to the rows' new index paths. The animation names are recorded
// (lastUpdates), nothing moves on a screen.
//
// Selection, editing and the swipe to delete follow the platform; the simulate... entry points
// are a finger's taps and swipes.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/IndexPath.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TableViewDataSource.h"

namespace platform::ui {

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewRowAnimation {
    Fade = 0,
    Right = 1,
    Left = 2,
    Top = 3,
    Bottom = 4,
    None = 5,
    Middle = 6,
    Automatic = 100,
};
enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1, SingleLineEtched = 2 };

// One change the table was told about.
struct TableUpdate {
    enum class Kind {
        InsertRows,
        DeleteRows,
        ReloadRows,
        MoveRow,
        InsertSections,
        DeleteSections,
        ReloadSections,
    };
    Kind kind;
    std::vector<IndexPath> indexPaths;  // rows; a move is {from, to}
    std::vector<std::size_t> sections;
    TableViewRowAnimation animation = TableViewRowAnimation::None;
};

class TableView : public ScrollView {
  public:
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableViewDelegate* delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height) { sectionHeaderHeight_ = height; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height) { sectionFooterHeight_ = height; }
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view) { backgroundView_ = std::move(view); }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { separatorStyle_ = style; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool v) { allowsSelection_ = v; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool v) { allowsSelectionDuringEditing_ = v; }

    // Data.
    void reloadData();
    void reloadSectionsWithRowAnimation(const std::vector<std::size_t>& sections,
                                        TableViewRowAnimation animation);
    void reloadRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                                TableViewRowAnimation animation);
    void insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                                TableViewRowAnimation animation);
    void deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                                TableViewRowAnimation animation);
    void moveRowAtIndexPathToIndexPath(const IndexPath& from, const IndexPath& to);
    void insertSectionsWithRowAnimation(const std::vector<std::size_t>& sections,
                                        TableViewRowAnimation animation);
    void deleteSectionsWithRowAnimation(const std::vector<std::size_t>& sections,
                                        TableViewRowAnimation animation);
    // Changes between these two are applied together at the end.
    void beginUpdates();
    void endUpdates();
    // The changes applied last (one call, or one begin/end group).
    const std::vector<TableUpdate>& lastUpdates() const { return lastUpdates_; }

    std::size_t numberOfSections();
    std::size_t numberOfRowsInSection(std::size_t section);
    std::optional<std::string> titleForHeaderInSection(std::size_t section);
    std::optional<std::string> titleForFooterInSection(std::size_t section);
    std::vector<std::string> sectionIndexTitles();

    // Geometry (in the table's content coordinates).
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);

    // The page of rows shown.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    void scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath,
                                                        TableViewScrollPosition position,
                                                        bool animated);

    // Selection; these tell the delegate nothing, as on the platform.
    void selectRowAtIndexPathAnimatedScrollPosition(const std::optional<IndexPath>& indexPath,
                                                    bool animated,
                                                    TableViewScrollPosition position);
    void deselectRowAtIndexPathAnimated(const IndexPath& indexPath, bool animated);
    const std::optional<IndexPath>& indexPathForSelectedRow() const { return selected_; }

    // Editing.
    bool editing() const { return editing_; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    void setEditingAnimated(bool editing, bool animated);

    // A finger. Each answers whether the gesture did something.
    bool simulateTapOnRowAtIndexPath(const IndexPath& indexPath);
    bool simulateAccessoryButtonTapOnRowAtIndexPath(const IndexPath& indexPath);
    // Shows the row's delete button (the table is editing that row meanwhile)...
    bool simulateSwipeToDeleteRowAtIndexPath(const IndexPath& indexPath);
    // ...which deletes the row through the data source...
    bool simulateDeleteConfirmationTap();
    // ...or goes away again.
    bool simulateDeleteConfirmationDismissal();
    // In editing mode: the row's insert or delete control, confirmed.
    bool simulateCommitEditingStyleForRowAtIndexPath(const IndexPath& indexPath);
    // In editing mode: the row's reorder control dragged to `to`.
    bool simulateMoveRowAtIndexPathToIndexPath(const IndexPath& from, const IndexPath& to);
    bool simulateSectionIndexTitleTap(std::size_t index);

    void layoutSubviews() override;

  protected:
    void contentOffsetChanged() override { setNeedsLayout(); }

  private:
    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;  // relative to the section's first row
        std::vector<double> rowHeights;
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
        double height() const;
    };

    void ensureModel();
    void loadModel();
    bool isValid(const IndexPath& indexPath);
    TableViewCellEditingStyle editingStyleFor(const IndexPath& indexPath);
    void record(TableUpdate update);
    void applyUpdates();
    std::optional<IndexPath> mapThroughUpdates(const IndexPath& indexPath) const;
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    std::vector<IndexPath> rowsInRect(const Rect& rect);
    void endSwipe(const IndexPath& indexPath);

    TableViewStyle style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 44;
    double sectionHeaderHeight_ = 22;
    double sectionFooterHeight_ = 22;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;

    bool modelLoaded_ = false;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::optional<IndexPath> selected_;
    bool editing_ = false;
    std::optional<IndexPath> swipedRow_;
    int updateDepth_ = 0;
    std::vector<TableUpdate> pendingUpdates_;
    std::vector<TableUpdate> lastUpdates_;
    bool laying_ = false;
};

}  // namespace platform::ui
