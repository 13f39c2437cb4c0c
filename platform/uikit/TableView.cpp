/*
 * Implements the table on a cached model: sections_ holds each section's top, header and footer
 * heights and row offsets. loadModel rebuilds it when a setter clears modelLoaded_ or the data
 * changes, and every count and geometry query reads it lazily through ensureModel. Row and section
 * changes go through record into pendingUpdates_; applyUpdates then re-keys visibleCells_, the
 * selection and the swiped row through mapThroughUpdates before reloading the model.
 * layoutSubviews keeps visibleCells_ equal to the rows meeting the bounds: it takes cells from the
 * data source and hands departed ones to enqueue, whose reusePool_ feeds
 * dequeueReusableCellWithIdentifier. The simulate entry points check the editing and swipe state,
 * then call the delegate and data source.
 */
#include "platform/uikit/TableView.h"

#include <algorithm>
#include <set>

namespace platform::ui {

namespace {

using Kind = TableUpdate::Kind;

// Linear search, used for the short update and page lists.
template <class T>
bool contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Rows span from 0 to the last row's top plus its height; e.g. heights 44 and 30 give rowTops 0
// and 44, so the rows span 74. An empty section is only its header and footer.
double TableView::Section::height() const {
    const double rows = rowTops.empty() ? 0 : rowTops.back() + rowHeights.back();
    return headerHeight + rows + footerHeight;
}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {}

TableView::~TableView() = default;

// Only marks the model stale; the data source is asked nothing until the next query or layout.
void TableView::setDataSource(TableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    modelLoaded_ = false;
    setNeedsLayout();
}

// The delegate also serves as the scroll view's delegate, and heights come from it, so the model
// is marked stale.
void TableView::setDelegate(TableViewDelegate* delegate) {
    delegate_ = delegate;
    ScrollView::setDelegate(delegate);
    modelLoaded_ = false;
    setNeedsLayout();
}

// The header view's height pushes every section down, so a new one invalidates the model; the old
// view leaves the view hierarchy first.
void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    modelLoaded_ = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    modelLoaded_ = false;
    setNeedsLayout();
}

// The model: counts, titles and heights as the data source and delegate give them now.
void TableView::loadModel() {
    // Set first, so a query the data source or delegate makes while the model is built does not
    // start another build.
    modelLoaded_ = true;
    sections_.clear();
    // y runs down the content: it starts below the table header view and gains each section's full
    // height.
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    if (dataSource_) {
        const auto count = dataSource_->numberOfSectionsInTableView(*this);
        for (std::size_t s = 0; s < count; ++s) {
            Section section;
            section.top = y;
            section.headerTitle = dataSource_->tableViewTitleForHeaderInSection(*this, s);
            section.footerTitle = dataSource_->tableViewTitleForFooterInSection(*this, s);
            const bool headerView =
                delegate_ && delegate_->tableViewViewForHeaderInSection(*this, s);
            const bool footerView =
                delegate_ && delegate_->tableViewViewForFooterInSection(*this, s);
            // The delegate's height wins; otherwise a section gets the default header height only
            // if it has a title or a header view, else 0. E.g. a titled section with no delegate
            // gets the default 22.
            section.headerHeight =
                (delegate_ ? delegate_->tableViewHeightForHeaderInSection(*this, s) : std::nullopt)
                    .value_or(section.headerTitle || headerView ? sectionHeaderHeight_ : 0);
            section.footerHeight =
                (delegate_ ? delegate_->tableViewHeightForFooterInSection(*this, s) : std::nullopt)
                    .value_or(section.footerTitle || footerView ? sectionFooterHeight_ : 0);
            // Row tops are relative to the section's first row; with the default 44 and three rows
            // they are 0, 44 and 88.
            const auto rows = dataSource_->tableViewNumberOfRowsInSection(*this, s);
            double rowY = 0;
            for (std::size_t r = 0; r < rows; ++r) {
                const double height =
                    (delegate_ ? delegate_->tableViewHeightForRowAtIndexPath(*this, {s, r})
                               : std::nullopt)
                        .value_or(rowHeight_);
                section.rowTops.push_back(rowY);
                section.rowHeights.push_back(height);
                rowY += height;
            }
            y += section.height();
            sections_.push_back(std::move(section));
        }
    }
    // The footer view keeps its own height but is stretched to the table width and placed right
    // under the last section.
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame({{0, y}, {bounds().width(), f.height()}});
        y += f.height();
    }
    if (tableHeaderView_)
        tableHeaderView_->setFrame(
            {{0, 0}, {bounds().width(), tableHeaderView_->frame().height()}});
    // Content height is everything stacked above; e.g. a 50-high header view plus one titled
    // three-row section (22 + 132) gives 204.
    setContentSize({bounds().width(), y});
}

void TableView::ensureModel() {
    // Every query goes through here, so the model is rebuilt at most once per invalidation.
    if (!modelLoaded_) loadModel();
}

void TableView::reloadData() {
    // Every shown cell returns to the pool, and selection, swipe and queued updates are dropped,
    // since old index paths mean nothing after a full reload.
    for (const auto& [indexPath, cell] : visibleCells_) enqueue(cell);
    visibleCells_.clear();
    selected_.reset();
    swipedRow_.reset();
    pendingUpdates_.clear();
    loadModel();
    setNeedsLayout();
}

void TableView::reloadSectionsWithRowAnimation(const std::vector<std::size_t>& sections,
                                               TableViewRowAnimation animation) {
    // Each change is recorded with its animation; the rows or sections list the kind does not use
    // stays empty.
    record({Kind::ReloadSections, {}, sections, animation});
}

void TableView::reloadRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                                       TableViewRowAnimation animation) {
    record({Kind::ReloadRows, indexPaths, {}, animation});
}

void TableView::insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                                       TableViewRowAnimation animation) {
    record({Kind::InsertRows, indexPaths, {}, animation});
}

void TableView::deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                                       TableViewRowAnimation animation) {
    record({Kind::DeleteRows, indexPaths, {}, animation});
}

void TableView::moveRowAtIndexPathToIndexPath(const IndexPath& from, const IndexPath& to) {
    // A move carries {from, to} in indexPaths, which mapThroughUpdates reads by position.
    record({Kind::MoveRow, {from, to}, {}, TableViewRowAnimation::None});
}

void TableView::insertSectionsWithRowAnimation(const std::vector<std::size_t>& sections,
                                               TableViewRowAnimation animation) {
    record({Kind::InsertSections, {}, sections, animation});
}

void TableView::deleteSectionsWithRowAnimation(const std::vector<std::size_t>& sections,
                                               TableViewRowAnimation animation) {
    record({Kind::DeleteSections, {}, sections, animation});
}

void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    // An endUpdates without a matching beginUpdates is ignored; only the outermost one applies, so
    // nested groups apply once.
    if (updateDepth_ > 0 && --updateDepth_ == 0) applyUpdates();
}

void TableView::record(TableUpdate update) {
    pendingUpdates_.push_back(std::move(update));
    // Outside a begin/end group each change applies at once and becomes lastUpdates by itself.
    if (updateDepth_ == 0) applyUpdates();
}

// Where a row before the pending updates stands after them; none when it was deleted or
// reloaded. Deleted rows and sections count in the old numbering, inserted ones in the new.
std::optional<IndexPath> TableView::mapThroughUpdates(const IndexPath& old) const {
    // Over the whole group, deletions are collected in old numbers and insertions in new ones.
    std::vector<std::size_t> deletedSections, insertedSections;
    std::vector<IndexPath> deletedRows, insertedRows;
    for (const auto& u : pendingUpdates_) {
        switch (u.kind) {
            case Kind::DeleteSections:
            case Kind::ReloadSections:
                // A row in a deleted or reloaded section has no place after the update, so its
                // cell is not kept.
                if (contains(u.sections, old.section)) return std::nullopt;
                if (u.kind == Kind::DeleteSections)
                    deletedSections.insert(deletedSections.end(), u.sections.begin(),
                                           u.sections.end());
                break;
            case Kind::InsertSections:
                insertedSections.insert(insertedSections.end(), u.sections.begin(),
                                        u.sections.end());
                break;
            case Kind::DeleteRows:
            case Kind::ReloadRows:
                if (contains(u.indexPaths, old)) return std::nullopt;
                if (u.kind == Kind::DeleteRows)
                    deletedRows.insert(deletedRows.end(), u.indexPaths.begin(), u.indexPaths.end());
                break;
            case Kind::InsertRows:
                insertedRows.insert(insertedRows.end(), u.indexPaths.begin(), u.indexPaths.end());
                break;
            case Kind::MoveRow:
                // The moved row itself goes straight to the destination; for every other row the
                // move counts as a delete at from and an insert at to.
                if (u.indexPaths[0] == old) return u.indexPaths[1];
                deletedRows.push_back(u.indexPaths[0]);
                insertedRows.push_back(u.indexPaths[1]);
                break;
        }
    }
    // Subtract deleted sections below the old number, then step past each inserted section at or
    // before the running result, in ascending order. E.g. old section 3, deleted {1}, inserted {0,
    // 4}: 3-1=2, 0<=2 gives 3, 4>3 leaves 3.
    std::size_t section = old.section;
    section -= std::count_if(deletedSections.begin(), deletedSections.end(),
                             [&](std::size_t s) { return s < old.section; });
    std::sort(insertedSections.begin(), insertedSections.end());
    for (const auto s : insertedSections)
        if (s <= section) ++section;
    std::size_t row = old.row;
    // Deleted rows count only in the row's old section, below its old row.
    row -= std::count_if(deletedRows.begin(), deletedRows.end(), [&](const IndexPath& p) {
        return p.section == old.section && p.row < old.row;
    });
    std::sort(insertedRows.begin(), insertedRows.end());
    // Inserted rows count in the new section. E.g. old {0,5}, deleted {0,1} and {0,3}, inserted
    // {0,0}: 5-2=3, then 0<=3 gives {0,4}.
    for (const auto& p : insertedRows)
        if (p.section == section && p.row <= row) ++row;
    return IndexPath{section, row};
}

void TableView::applyUpdates() {
    // Runs before the model reload, while pendingUpdates_ still holds the changes; cells of rows
    // that vanish go to the reuse pool.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    for (const auto& [indexPath, cell] : visibleCells_) {
        if (const auto moved = mapThroughUpdates(indexPath))
            kept[*moved] = cell;
        else
            enqueue(cell);
    }
    visibleCells_ = std::move(kept);
    // Selection and the swiped row follow their rows, or clear when their row was deleted or
    // reloaded.
    if (selected_) selected_ = mapThroughUpdates(*selected_);
    if (swipedRow_) swipedRow_ = mapThroughUpdates(*swipedRow_);
    lastUpdates_ = std::move(pendingUpdates_);
    // A moved-from vector is valid but unspecified, so it is cleared explicitly before the next
    // group.
    pendingUpdates_.clear();
    // Counts and heights are asked again now, so the data source must already reflect the changes.
    loadModel();
    setNeedsLayout();
}

std::size_t TableView::numberOfSections() {
    ensureModel();
    return sections_.size();
}

std::size_t TableView::numberOfRowsInSection(std::size_t section) {
    ensureModel();
    // Out-of-range sections have zero rows, which makes isValid false for them.
    return section < sections_.size() ? sections_[section].rowHeights.size() : 0;
}

std::optional<std::string> TableView::titleForHeaderInSection(std::size_t section) {
    ensureModel();
    return section < sections_.size() ? sections_[section].headerTitle : std::nullopt;
}

std::optional<std::string> TableView::titleForFooterInSection(std::size_t section) {
    ensureModel();
    return section < sections_.size() ? sections_[section].footerTitle : std::nullopt;
}

std::vector<std::string> TableView::sectionIndexTitles() {
    // Asked on every call; not kept in the model.
    return dataSource_ ? dataSource_->sectionIndexTitlesForTableView(*this)
                       : std::vector<std::string>{};
}

bool TableView::isValid(const IndexPath& indexPath) {
    // Goes through numberOfRowsInSection, so the model is loaded and sections_ can be indexed
    // afterwards.
    return indexPath.row < numberOfRowsInSection(indexPath.section);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    // An invalid path gives an empty rectangle.
    if (!isValid(indexPath)) return {};
    const auto& section = sections_[indexPath.section];
    // E.g. section top 100, header 22, row 2 with 44-high rows: y = 100 + 22 + 88 = 210.
    return {{0, section.top + section.headerHeight + section.rowTops[indexPath.row]},
            {bounds().width(), section.rowHeights[indexPath.row]}};
}

std::vector<IndexPath> TableView::rowsInRect(const Rect& rect) {
    ensureModel();
    std::vector<IndexPath> rows;
    // Scans every row of every section, so the result comes in section-then-row order.
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].rowHeights.size(); ++r)
            if (rectForRowAtIndexPath({s, r}).intersectsRect(rect)) rows.push_back({s, r});
    return rows;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
    // A 1x1 rectangle at the point; the first row meeting it is the answer.
    const auto rows = rowsInRect({point, {1, 1}});
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    // Lays out first so the shown cells match the current content offset.
    layoutIfNeeded();
    for (const auto& [indexPath, shown] : visibleCells_)
        if (shown.get() == &cell) return indexPath;
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [indexPath, cell] : visibleCells_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<IndexPath> rows;
    for (const auto& [indexPath, cell] : visibleCells_) rows.push_back(indexPath);
    return rows;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    // Only rows on the page have cells; a valid row off the page answers null.
    layoutIfNeeded();
    const auto it = visibleCells_.find(indexPath);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
    // operator[] creates an empty pool for an unknown identifier. Cells come back last-in
    // first-out, with prepareForReuse already called.
    auto& pool = reusePool_[identifier];
    if (pool.empty()) return nullptr;
    auto cell = std::move(pool.back());
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    // Leaving the table clears the cell's selection and delete button, so a reused cell starts
    // plain.
    cell->removeFromSuperview();
    cell->setSelected(false);
    cell->setShowingDeleteConfirmation(false);
    // A cell without a reuse identifier is not pooled; the table stops holding it.
    if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

TableViewCellEditingStyle TableView::editingStyleFor(const IndexPath& indexPath) {
    // No data source, or a row the data source will not edit, means no control; without a delegate
    // an editable row gets Delete.
    if (!dataSource_ || !dataSource_->tableViewCanEditRowAtIndexPath(*this, indexPath))
        return TableViewCellEditingStyle::None;
    return delegate_ ? delegate_->tableViewEditingStyleForRowAtIndexPath(*this, indexPath)
                     : TableViewCellEditingStyle::Delete;
}

// Shows the page of rows at the current offset: cells of rows that left it go to the reuse
// pool, rows that came into it get cells from the data source.
void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureModel();
    // laying_ makes a layout started inside this pass, through a data source or delegate call,
    // return at once; with no data source nothing is shown.
    if (laying_ || !dataSource_) return;
    laying_ = true;
    // bounds() sits at the content offset, so this is the visible page in content coordinates.
    const auto page = rowsInRect(bounds());
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (contains(page, it->first)) {
            ++it;
            continue;
        }
        enqueue(it->second);
        it = visibleCells_.erase(it);
    }
    for (const auto& indexPath : page) {
        // operator[] adds an empty slot for a new row; a null cell from the data source removes it
        // again.
        auto& cell = visibleCells_[indexPath];
        const bool fresh = !cell;
        if (fresh) cell = dataSource_->tableViewCellForRowAtIndexPath(*this, indexPath);
        if (!cell) {
            visibleCells_.erase(indexPath);
            continue;
        }
        cell->setFrame(rectForRowAtIndexPath(indexPath));
        // While a swiped row shows its delete button, editing_ is true but no cell shows editing
        // controls.
        cell->setEditingStyle(editing_ && !swipedRow_ ? editingStyleFor(indexPath)
                                                      : TableViewCellEditingStyle::None);
        cell->setEditingAnimated(editing_ && !swipedRow_, false);
        cell->setSelected(selected_ == indexPath);
        cell->setShowingDeleteConfirmation(swipedRow_ == indexPath);
        // Rows already on the page only get their frame and state refreshed; new cells go beneath
        // the other subviews and are announced to the delegate once.
        if (!fresh) continue;
        insertSubviewAtIndex(cell, 0);
        if (delegate_)
            delegate_->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, indexPath);
    }
    laying_ = false;
}

void TableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath,
                                                               TableViewScrollPosition position,
                                                               bool animated) {
    if (!isValid(indexPath)) return;
    const Rect row = rectForRowAtIndexPath(indexPath);
    const double height = bounds().height();
    double y = contentOffset().y;
    // E.g. Middle with a row spanning 210 to 254 in a 100-high view: 232 - 50 = 182.
    switch (position) {
        case TableViewScrollPosition::Top:
            y = row.minY();
            break;
        case TableViewScrollPosition::Middle:
            y = row.midY() - height / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = row.maxY() - height;
            break;
        // Scrolls only as far as needed to bring a partly hidden row fully into view, and not at
        // all if it is already shown.
        case TableViewScrollPosition::None:
            if (row.minY() < y)
                y = row.minY();
            else if (row.maxY() > y + height)
                y = row.maxY() - height;
            break;
    }
    // Clamped so the offset never passes the top inset or the content's end.
    y = std::clamp(y, -contentInset().top, maximumContentOffset().y);
    setContentOffsetAnimated({contentOffset().x, y}, animated);
}

void TableView::selectRowAtIndexPathAnimatedScrollPosition(
    const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position) {
    // The old row's cell, if shown, loses its highlight before the new path replaces it.
    if (selected_)
        if (const auto old = cellForRowAtIndexPath(*selected_))
            old->setSelectedAnimated(false, animated);
    // A null or invalid path clears the selection.
    selected_ = indexPath && isValid(*indexPath) ? indexPath : std::nullopt;
    if (!selected_) return;
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPathAtScrollPositionAnimated(*selected_, position, animated);
    if (const auto cell = cellForRowAtIndexPath(*selected_))
        cell->setSelectedAnimated(true, animated);
}

void TableView::deselectRowAtIndexPathAnimated(const IndexPath& indexPath, bool animated) {
    if (selected_ != indexPath) return;
    selected_.reset();
    if (const auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelectedAnimated(false, animated);
}

void TableView::setEditingAnimated(bool editing, bool animated) {
    // endSwipe clears editing_, so setEditing(false) during a swipe stops at the next check and
    // setEditing(true) goes on to switch every shown cell.
    if (swipedRow_) endSwipe(*swipedRow_);
    if (editing == editing_) return;
    editing_ = editing;
    // Only shown cells change here; cells made later get their style in layoutSubviews.
    for (const auto& [indexPath, cell] : visibleCells_) {
        cell->setEditingStyle(editing ? editingStyleFor(indexPath)
                                      : TableViewCellEditingStyle::None);
        cell->setEditingAnimated(editing, animated);
    }
}

bool TableView::simulateTapOnRowAtIndexPath(const IndexPath& indexPath) {
    // Only a row with a visible cell can be tapped.
    if (!cellForRowAtIndexPath(indexPath)) return false;
    if (swipedRow_) {
        endSwipe(*swipedRow_);  // the tap only takes the delete button away
        return false;
    }
    if (!(editing_ ? allowsSelectionDuringEditing_ : allowsSelection_)) return false;
    // The delegate may redirect the selection to another row or cancel it by answering none.
    const auto target =
        delegate_ ? delegate_->tableViewWillSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target || !isValid(*target)) return false;
    // Tapping the selected row again sends no deselect, but it does send didSelect again.
    if (selected_ && selected_ != target) {
        const auto old = *selected_;
        deselectRowAtIndexPathAnimated(old, false);
        if (delegate_) delegate_->tableViewDidDeselectRowAtIndexPath(*this, old);
    }
    selected_ = target;
    if (const auto cell = cellForRowAtIndexPath(*target)) cell->setSelected(true);
    if (delegate_) delegate_->tableViewDidSelectRowAtIndexPath(*this, *target);
    return true;
}

bool TableView::simulateAccessoryButtonTapOnRowAtIndexPath(const IndexPath& indexPath) {
    const auto cell = cellForRowAtIndexPath(indexPath);
    if (!cell) return false;
    // In editing mode the editing accessory counts; only the two detail button types react.
    const auto type = editing_ ? cell->editingAccessoryType() : cell->accessoryType();
    if (type != TableViewCellAccessoryType::DetailDisclosureButton &&
        type != TableViewCellAccessoryType::DetailButton)
        return false;
    if (delegate_) delegate_->tableViewAccessoryButtonTappedForRowWithIndexPath(*this, indexPath);
    return true;
}

bool TableView::simulateSwipeToDeleteRowAtIndexPath(const IndexPath& indexPath) {
    // Not in editing mode or during another swipe (both set editing_), and only for a shown row
    // whose style is Delete.
    if (editing_ || !cellForRowAtIndexPath(indexPath) ||
        editingStyleFor(indexPath) != TableViewCellEditingStyle::Delete)
        return false;
    if (delegate_) delegate_->tableViewWillBeginEditingRowAtIndexPath(*this, indexPath);
    swipedRow_ = indexPath;
    // editing_ is set for the swiped row alone; endSwipe clears it.
    editing_ = true;
    cellForRowAtIndexPath(indexPath)->setShowingDeleteConfirmation(true);
    return true;
}

bool TableView::simulateDeleteConfirmationTap() {
    if (!swipedRow_) return false;
    const auto indexPath = *swipedRow_;
    // A delete the data source records here can already clear swipedRow_, which is why the path
    // was copied first.
    if (dataSource_)
        dataSource_->tableViewCommitEditingStyleForRowAtIndexPath(
            *this, TableViewCellEditingStyle::Delete, indexPath);
    // The row may be gone now; the swipe on it is over all the same.
    endSwipe(indexPath);
    return true;
}

bool TableView::simulateDeleteConfirmationDismissal() {
    if (!swipedRow_) return false;
    endSwipe(*swipedRow_);
    return true;
}

void TableView::endSwipe(const IndexPath& indexPath) {
    // Clears editing_ unconditionally, leaving the whole table out of editing mode.
    swipedRow_.reset();
    editing_ = false;
    if (const auto cell = cellForRowAtIndexPath(indexPath))
        cell->setShowingDeleteConfirmation(false);
    if (delegate_) delegate_->tableViewDidEndEditingRowAtIndexPath(*this, indexPath);
}

bool TableView::simulateCommitEditingStyleForRowAtIndexPath(const IndexPath& indexPath) {
    // Only in editing mode proper, not during a swipe, and only for a shown row.
    if (!editing_ || swipedRow_ || !cellForRowAtIndexPath(indexPath)) return false;
    const auto style = editingStyleFor(indexPath);
    if (style == TableViewCellEditingStyle::None) return false;
    // A style other than None implies a data source, since editingStyleFor answers None without
    // one.
    dataSource_->tableViewCommitEditingStyleForRowAtIndexPath(*this, style, indexPath);
    return true;
}

bool TableView::simulateMoveRowAtIndexPathToIndexPath(const IndexPath& from, const IndexPath& to) {
    if (!editing_ || swipedRow_ || !dataSource_ || !isValid(from) ||
        !dataSource_->tableViewCanMoveRowAtIndexPath(*this, from))
        return false;
    const auto target =
        delegate_ ? delegate_->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
                        *this, from, to)
                  : to;
    // Only the target section is bounds-checked here; the delegate may change the proposed row.
    if (target.section >= numberOfSections()) return false;
    dataSource_->tableViewMoveRowAtIndexPathToIndexPath(*this, from, target);
    // The table moved the row itself; the data source only follows.
    moveRowAtIndexPathToIndexPath(from, target);
    return true;
}

bool TableView::simulateSectionIndexTitleTap(std::size_t index) {
    const auto titles = sectionIndexTitles();
    // The title list is non-empty only with a data source, so dataSource_ is set below.
    if (index >= titles.size()) return false;
    const auto section =
        dataSource_->tableViewSectionForSectionIndexTitleAtIndex(*this, titles[index], index);
    if (section >= numberOfSections()) return false;
    // The section's top already includes the table header view; the offset is clamped like any
    // scroll.
    const double y =
        std::clamp(sections_[section].top, -contentInset().top, maximumContentOffset().y);
    setContentOffset({contentOffset().x, y});
    return true;
}

}  // namespace platform::ui
