#pragma once
// The table's data source and delegate interfaces. Optional methods have the platform's
// defaults: one section, no titles, every row editable with the delete style, rows of the
// table's row height, selection goes through unchanged.
//
// Two defaults differ from the platform, which looks at which methods a data source
// implements: rows move only when canMoveRowAtIndexPath answers YES (override it together with
// moveRowAtIndexPath), and swipe-to-delete is offered on every editable row whose editing style
// is delete (a data source that ignores the commit just keeps the row).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/IndexPath.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"

namespace platform::ui {

class TableView;

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;

    virtual std::size_t numberOfSectionsInTableView(TableView&) { return 1; }
    virtual std::size_t tableViewNumberOfRowsInSection(TableView&, std::size_t section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&,
                                                                          const IndexPath&) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, std::size_t) {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView&, std::size_t) {
        return std::nullopt;
    }
    virtual bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual bool tableViewCanMoveRowAtIndexPath(TableView&, const IndexPath&) { return false; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle,
                                                              const IndexPath&) {}
    virtual void tableViewMoveRowAtIndexPathToIndexPath(TableView&, const IndexPath&,
                                                        const IndexPath&) {}
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
    virtual std::size_t tableViewSectionForSectionIndexTitleAtIndex(TableView&, const std::string&,
                                                                    std::size_t index) {
        return index;
    }
};

class TableViewDelegate : public ScrollViewDelegate {
  public:
    // None: the table's rowHeight.
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    // None: the table's section header (footer) height when the section has a title or a
    // header (footer) view, else 0.
    virtual std::optional<double> tableViewHeightForHeaderInSection(TableView&, std::size_t) {
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForFooterInSection(TableView&, std::size_t) {
        return std::nullopt;
    }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, std::size_t) {
        return nullptr;
    }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, std::size_t) {
        return nullptr;
    }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&,
                                                           const IndexPath&) {}
    // None: the row is not selected.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&,
                                                                       const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&,
                                                                             const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
        TableView&, const IndexPath&) {
        return "Delete";
    }
    virtual IndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        TableView&, const IndexPath&, const IndexPath& proposed) {
        return proposed;
    }
    virtual void tableViewWillBeginEditingRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void tableViewDidEndEditingRowAtIndexPath(TableView&, const IndexPath&) {}
};

}  // namespace platform::ui
