#pragma once
// What the lists of songs to pick from (the playlist editor, the media picker) share: the
// search bar above the table, the count footer, and a content always high enough for the
// search bar to be scrolled out of sight. Main thread only.

#include <cstddef>
#include <memory>

namespace platform::ui {
class Label;
class SearchBar;
class TableView;
class View;
}  // namespace platform::ui

namespace corvanella {

constexpr double kSongSearchBarHeight = 44;

std::shared_ptr<platform::ui::SearchBar> makeSongSearchBar();
// The "%ld Songs" footer, shown from 20 entries on.
void setLabelForTotalItems(platform::ui::TableView& table, platform::ui::View& footer,
                           platform::ui::Label& label, std::size_t count);
// On the main loop's next turn, a content lower than the table and its search bar is raised
// to that height. Run after every count of the table's sections.
void fixContentHeightOnNextTurn(platform::ui::TableView& table);

}  // namespace corvanella
