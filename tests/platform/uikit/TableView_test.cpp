/*
 * Tests a table view against `Model`, a data source and delegate over sections of row titles that
 * changes its own rows the way a screen would when rows are deleted, inserted or moved. The
 * fixture uses a table 320 points wide and 200 tall; rows are 44 points high unless the delegate
 * gives a height, and section headers are 22, so the expected rectangles and visible row lists
 * below follow from those sizes. `asked` and `made` show which cells the table requested and how
 * many it built rather than reused, and `log` holds selection and editing callbacks in order.
 */
#include "platform/uikit/TableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/VirtualTime.h"

namespace platform::ui {
namespace {

using corvanella::test::VirtualTime;
using Log = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

// A data source over a list of sections of row titles, doing what a screen does on deletes,
// inserts and moves; it writes down which cells it was asked for.
class Model : public TableViewDataSource, public TableViewDelegate {
  public:
    // The table reads and changes `rows` only through the callbacks below.
    explicit Model(Rows rows) : rows(std::move(rows)) {}

    // Returns one section per inner list, so `{numbered(100)}` is a single section of 100 rows.
    std::size_t numberOfSectionsInTableView(TableView&) override { return rows.size(); }
    std::size_t tableViewNumberOfRowsInSection(TableView&, std::size_t s) override {
        return rows[s].size();
    }
    // Records each row the table asks for, then reuses a queued "Row" cell when one is available;
    // `made` counts only the cells created here.
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& p) override {
        asked.push_back(rows[p.section][p.row]);
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "Row");
            ++made;
        }
        cell->textLabel()->setText(rows[p.section][p.row]);
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&,
                                                                std::size_t s) override {
        // A single section has no header, so no header space is taken; with two or more, each
        // header is "Section" plus its index.
        if (rows.size() < 2) return std::nullopt;
        return "Section " + std::to_string(s);
    }
    // Rows titled "fixed" cannot be edited, which also keeps them from swipe to delete and gives
    // them no editing control.
    bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath& p) override {
        return rows[p.section][p.row] != "fixed";
    }
    bool tableViewCanMoveRowAtIndexPath(TableView&, const IndexPath&) override { return true; }
    // Updates `rows` before telling the table, because the table checks its new row count against
    // the data source.
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& table,
                                                      TableViewCellEditingStyle style,
                                                      const IndexPath& p) override {
        log.push_back("commit " + std::to_string(int(style)) + " " + rows[p.section][p.row]);
        if (style == TableViewCellEditingStyle::Delete) {
            rows[p.section].erase(rows[p.section].begin() + long(p.row));
            table.deleteRowsAtIndexPathsWithRowAnimation({p}, TableViewRowAnimation::Fade);
        } else {
            // An insert commit puts "new" at the row's own index, so the row that held the control
            // moves down one place.
            rows[p.section].insert(rows[p.section].begin() + long(p.row), "new");
            table.insertRowsAtIndexPathsWithRowAnimation({p}, TableViewRowAnimation::Automatic);
        }
    }
    void tableViewMoveRowAtIndexPathToIndexPath(TableView&, const IndexPath& from,
                                                const IndexPath& to) override {
        // Copied before the erase, because erasing frees the element the reference points to.
        const auto title = rows[from.section][from.row];
        rows[from.section].erase(rows[from.section].begin() + long(from.row));
        rows[to.section].insert(rows[to.section].begin() + long(to.row), title);
    }

    // A "tall" row is 100 points; returning nothing leaves the table's default height.
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&,
                                                           const IndexPath& p) override {
        if (rows[p.section][p.row] == "tall") return 100.0;
        return std::nullopt;
    }
    // Vetoes "fixed", sends "redirect" to row 0 of the same section and lets any other row be
    // selected as tapped.
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&,
                                                               const IndexPath& p) override {
        if (rows[p.section][p.row] == "fixed") return std::nullopt;
        if (rows[p.section][p.row] == "redirect") return IndexPath{p.section, 0};
        return p;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("select " + rows[p.section][p.row]);
    }
    void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("deselect " + rows[p.section][p.row]);
    }
    // Decides the control shown in editing mode: "+" gets an insert control, every other editable
    // row a delete control.
    TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&,
                                                                     const IndexPath& p) override {
        return rows[p.section][p.row] == "+" ? TableViewCellEditingStyle::Insert
                                             : TableViewCellEditingStyle::Delete;
    }
    IndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        TableView&, const IndexPath&, const IndexPath& proposed) override {
        // Nothing moves above the first row.
        return proposed.row == 0 ? IndexPath{proposed.section, 1} : proposed;
    }
    void tableViewWillBeginEditingRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("begin editing " + std::to_string(p.row));
    }
    void tableViewDidEndEditingRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("end editing " + std::to_string(p.row));
    }

    // Section lists of row titles that the table reads through the callbacks above.
    Rows rows;
    // Titles of the rows for which a cell was requested, in request order.
    Log asked;
    // Selection, commit and editing callbacks, in order.
    Log log;
    // Number of cells created rather than taken from the reuse queue.
    int made = 0;
};

// Makes titles "row 0" to "row count−1".
std::vector<std::string> numbered(int count) {
    std::vector<std::string> titles;
    for (int i = 0; i < count; ++i) titles.push_back("row " + std::to_string(i));
    return titles;
}

class TableTest : public ::testing::Test {
  protected:
    // Keeps the model in the fixture so the table's data source and delegate stay alive for the
    // test, then reloads so the table reads the new rows.
    void use(Rows rows) {
        model = std::make_unique<Model>(std::move(rows));
        table->setDataSource(model.get());
        table->setDelegate(model.get());
        table->reloadData();
    }
    std::vector<std::size_t> visibleRows() {
        std::vector<std::size_t> result;
        for (const auto& p : table->indexPathsForVisibleRows()) result.push_back(p.row);
        return result;
    }
    // Gives "(none)" for a row that has no cell because it is off the page.
    std::string titleAt(const IndexPath& p) {
        const auto cell = table->cellForRowAtIndexPath(p);
        return cell ? cell->textLabel()->text() : "(none)";
    }

    VirtualTime time;
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{{0, 0}, {320, 200}});
    std::unique_ptr<Model> model;
};

// The 200-point frame shows rows 0 to 4: row 4 starts at 4 × 44 = 176, inside the frame, while row
// 5 starts at 220.
TEST_F(TableTest, OnlyThePageOfRowsThatFitsTheFrameIsAskedFor) {
    use({numbered(100)});
    EXPECT_EQ(visibleRows(), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(model->asked, (Log{"row 0", "row 1", "row 2", "row 3", "row 4"}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10}), nullptr);
    // 100 rows × 44 points.
    EXPECT_EQ(table->contentSize().height, 4400);

    // An offset of 440 = 10 × 44 puts row 10 at the top; row 14 starts at 616, before the bottom
    // edge at 640.
    table->setContentOffset({0, 440});
    EXPECT_EQ(visibleRows(), (std::vector<std::size_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(model->made, 5) << "cells that left the page came back through the reuse pool";
    EXPECT_EQ(titleAt({0, 12}), "row 12");
}

// The model has two sections, so each gets a 22-point header.
TEST_F(TableTest, RowHeightsAndSectionHeadersPlaceTheRows) {
    use({{"a", "tall"}, {"b"}});
    EXPECT_EQ(table->titleForHeaderInSection(1), "Section 1");
    // Row (0, 1) starts below the header (22) and row "a" (44), and is 100 points tall.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (Rect{{0, 22 + 44}, {320, 100}}));
    // Section 1's header starts after 22 + 44 + 100, so its first row is at 22 + 144 + 22 = 188.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), (Rect{{0, 22 + 144 + 22}, {320, 44}}));
    // y = 200 falls in 188 to 232, row (1, 0); y = 10 falls in section 0's header.
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 200}), (IndexPath{1, 0}));
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 10}), std::nullopt) << "a header";
    EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {1, 0}}));

    table->setTableHeaderView(std::make_shared<View>(Rect{{0, 0}, {0, 44}}));
    table->setTableFooterView(std::make_shared<View>(Rect{{0, 0}, {0, 30}}));
    // A 44-point table header pushes every row down by 44; its zero width is widened to the
    // table's 320.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).minY(), 44 + 22);
    // The footer follows the last row: 44 + 22 + 144 + 22 + 44 = 276.
    EXPECT_EQ(table->tableFooterView()->frame(), (Rect{{0, 44 + 22 + 144 + 22 + 44}, {320, 30}}));
    EXPECT_EQ(table->contentSize().height, 44 + 22 + 144 + 22 + 44 + 30);
    // Row (1, 0) now starts at 232, below the 200-point frame.
    EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}}));
}

TEST_F(TableTest, TapsSelectThroughTheDelegate) {
    use({{"a", "b", "redirect", "fixed"}});
    EXPECT_TRUE(table->simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->selected());
    // "redirect" is turned into row 0, so "b" is deselected and "a" selected.
    EXPECT_TRUE(table->simulateTapOnRowAtIndexPath({0, 2}));
    // The delegate vetoes "fixed", so the tap returns false and nothing is logged.
    EXPECT_FALSE(table->simulateTapOnRowAtIndexPath({0, 3}));
    EXPECT_EQ(model->log, (Log{"select b", "deselect b", "select a"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->selected());

    table->deselectRowAtIndexPathAnimated({0, 0}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    // Three entries, the count from before this deselect.
    EXPECT_EQ(model->log.size(), 3u) << "deselecting from code tells nobody";
    table->setAllowsSelection(false);
    EXPECT_FALSE(table->simulateTapOnRowAtIndexPath({0, 0}));
}

// Deleting row 1 of four lets the rows below move up by one.
TEST_F(TableTest, SwipeToDeleteCommitsAndTheRemainingCellsMoveUp) {
    use({{"a", "b", "c", "fixed"}});
    const auto cellOfC = table->cellForRowAtIndexPath({0, 2});
    EXPECT_FALSE(table->simulateSwipeToDeleteRowAtIndexPath({0, 3})) << "not editable";
    ASSERT_TRUE(table->simulateSwipeToDeleteRowAtIndexPath({0, 1}));
    EXPECT_TRUE(table->editing());
    // A swipe puts the table into editing and shows the delete confirmation on that row's cell.
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->showingDeleteConfirmation());
    model->asked.clear();

    // The confirmation tap wraps the commit in begin and end editing callbacks for the row; the
    // logged style value is the one the delete style prints as.
    ASSERT_TRUE(table->simulateDeleteConfirmationTap());
    EXPECT_EQ(model->log, (Log{"begin editing 1", "commit 1 b", "end editing 1"}));
    EXPECT_FALSE(table->editing());
    EXPECT_EQ(table->numberOfRowsInSection(0), 3u);
    // The table keeps its existing cell for "c" and moves it to row 1 rather than asking for a new
    // one.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), cellOfC) << "the cell moved with its row";
    EXPECT_TRUE(model->asked.empty()) << "no row came into the page";
    ASSERT_EQ(table->lastUpdates().size(), 1u);
    EXPECT_EQ(table->lastUpdates()[0].kind, TableUpdate::Kind::DeleteRows);
    EXPECT_EQ(table->lastUpdates()[0].animation, TableViewRowAnimation::Fade);
}

TEST_F(TableTest, ATapElsewhereTakesTheDeleteButtonAway) {
    use({{"a", "b"}});
    ASSERT_TRUE(table->simulateSwipeToDeleteRowAtIndexPath({0, 0}));
    // With a delete button showing, a tap on another row only removes the button and selects
    // nothing.
    EXPECT_FALSE(table->simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_FALSE(table->editing());
    EXPECT_FALSE(table->simulateDeleteConfirmationTap());
    EXPECT_EQ(model->rows[0].size(), 2u);
    EXPECT_EQ(model->log, (Log{"begin editing 0", "end editing 0"}));
}

// In editing mode each row gets the control the delegate names; "fixed" cannot be edited and gets
// none.
TEST_F(TableTest, EditingModeShowsEachRowsControlAndCommitsIt) {
    use({{"a", "+", "fixed"}});
    table->setEditingAnimated(true, true);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->editingStyle(),
              TableViewCellEditingStyle::Delete);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->editingStyle(),
              TableViewCellEditingStyle::Insert);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->editingStyle(),
              TableViewCellEditingStyle::None);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->editing());
    // A swipe is refused while the whole table is already editing.
    EXPECT_FALSE(table->simulateSwipeToDeleteRowAtIndexPath({0, 0}));
    EXPECT_FALSE(table->simulateCommitEditingStyleForRowAtIndexPath({0, 2}));
    // Committing the "+" row's insert style makes the model add "new" above it.
    EXPECT_TRUE(table->simulateCommitEditingStyleForRowAtIndexPath({0, 1}));
    EXPECT_EQ(model->rows[0], (std::vector<std::string>{"a", "new", "+", "fixed"}));
    EXPECT_EQ(titleAt({0, 1}), "new");
    // The inserted row is not "+", so it gets a delete control.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->editingStyle(),
              TableViewCellEditingStyle::Delete);
}

TEST_F(TableTest, AMovedRowGoesWhereTheDelegateSaysAndItsCellGoesWithIt) {
    use({{"a", "b", "c"}});
    const auto cellOfC = table->cellForRowAtIndexPath({0, 2});
    EXPECT_FALSE(table->simulateMoveRowAtIndexPathToIndexPath({0, 2}, {0, 0})) << "not editing";
    table->setEditing(true);
    // The proposed row 0 is moved to row 1 by the delegate, so "c" lands between "a" and "b".
    EXPECT_TRUE(table->simulateMoveRowAtIndexPathToIndexPath({0, 2}, {0, 0}));
    EXPECT_EQ(model->rows[0], (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), cellOfC);
    EXPECT_EQ(titleAt({0, 2}), "b");
}

// Inside one update group, deletes are counted in the old row order and inserts in the new one.
TEST_F(TableTest, UpdatesInOneGroupCountDeletesBeforeAndInsertsAfter) {
    use({{"a", "b", "c", "d"}});
    const auto cellOfD = table->cellForRowAtIndexPath({0, 3});
    // The model already holds the final rows: "b" removed and "x" put in front.
    model->rows[0] = {"x", "a", "c", "d"};
    table->beginUpdates();
    // Row 1 is "b" in the old order; the insert at row 0 is "x" in the new order.
    table->deleteRowsAtIndexPathsWithRowAnimation({{0, 1}}, TableViewRowAnimation::Left);
    table->insertRowsAtIndexPathsWithRowAnimation({{0, 0}}, TableViewRowAnimation::Right);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4u) << "nothing changes before the end";
    table->endUpdates();
    // "d" goes from row 3 to row 2 after the delete, then back to row 3 after the insert, and
    // keeps its cell.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), cellOfD);
    EXPECT_EQ(titleAt({0, 0}), "x");
    EXPECT_EQ(table->lastUpdates().size(), 2u);
}

TEST_F(TableTest, ScrollingToARowStopsAtTheEndOfTheContent) {
    use({numbered(20)});
    table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 10}, TableViewScrollPosition::Middle,
                                                          false);
    // Middle puts the row's centre at the centre of the frame: 10 × 44 + 22 − 200 / 2 = 362.
    EXPECT_EQ(table->contentOffset().y, 10 * 44 + 22 - 100);
    table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 19}, TableViewScrollPosition::Middle,
                                                          false);
    // The same rule for row 19 would give 758, but the offset stops at the last full page: 20 × 44
    // − 200 = 680.
    EXPECT_EQ(table->contentOffset().y, 20 * 44 - 200);
    EXPECT_EQ(visibleRows().back(), 19u);
    table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 0}, TableViewScrollPosition::None,
                                                          false);
    // Row 0 lies above the current page, so it is brought in at the top edge, giving offset 0.
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableTest, ReloadingAsksAgainAndForgetsTheSelection) {
    use({{"a", "b"}});
    table->selectRowAtIndexPathAnimatedScrollPosition(IndexPath{0, 1}, false,
                                                      TableViewScrollPosition::None);
    model->rows[0].push_back("c");
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3u);
    // The selected row index is dropped by the reload rather than kept for the grown row list.
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(titleAt({0, 2}), "c");
}

}  // namespace
}  // namespace platform::ui
