/*
 * Builds the search bar, the count footer and the content-height fix that the song lists share.
 * The footer view and its label belong to the caller; these functions only show, hide, fill and
 * attach them. The height fix runs one main-loop turn later and holds the table weakly, so a table
 * freed before then is skipped.
 */
#include "media/playlists/SongLists.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/SearchBar.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// A count of 19 hides the footer; a count of 20 shows "20 Songs".
constexpr std::size_t kFooterThreshold = 20;

}  // namespace

std::shared_ptr<ui::SearchBar> makeSongSearchBar() {
    auto bar = std::make_shared<ui::SearchBar>(ui::Rect{{0, 0}, {320, kSongSearchBarHeight}});
    bar->setPlaceholder(ui::localizedString("Search"));
    return bar;
}

void setLabelForTotalItems(ui::TableView& table, ui::View& footer, ui::Label& label,
                           std::size_t count) {
    if (count < kFooterThreshold) {
        label.setHidden(true);
        // The footer is detached as well as its label hidden, so no empty footer area stays under
        // the last row.
        table.setTableFooterView(nullptr);
        return;
    }
    label.setHidden(false);
    label.setText(fnd::formatString(ui::localizedString("%ld Songs"), {std::int64_t(count)}));
    // The footer must already be owned by a shared_ptr, since shared_from_this gives the pointer
    // handed to the table.
    table.setTableFooterView(std::static_pointer_cast<ui::View>(footer.shared_from_this()));
}

void fixContentHeightOnNextTurn(ui::TableView& table) {
    // The table is captured weakly, so the posted task neither keeps it alive nor touches it once
    // freed.
    fnd::RunLoop::main().post([weak = table.weak_from_this()] {
        const auto shown = std::static_pointer_cast<ui::TableView>(weak.lock());
        if (!shown) return;
        // A 416-high table needs at least 460; a content of 300 is raised to 460, while one of 500
        // is left alone.
        const double least = shown->frame().height() + kSongSearchBarHeight;
        ui::Size content = shown->contentSize();
        if (content.height >= least) return;
        content.height = least;
        shown->setContentSize(content);
    });
}

}  // namespace corvanella
