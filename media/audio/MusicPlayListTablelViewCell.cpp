/*
 * Builds a now-playing row: the constructor gives QueueRowCell the reuse identifier and three
 * frames, then make() calls addViews on the built cell.
 */
#include "media/audio/MusicPlayListTablelViewCell.h"

namespace corvanella {

std::shared_ptr<MusicPlayListTablelViewCell> MusicPlayListTablelViewCell::make() {
    auto cell = std::make_shared<MusicPlayListTablelViewCell>();
    cell->addViews();
    return cell;
}

MusicPlayListTablelViewCell::MusicPlayListTablelViewCell()
    : QueueRowCell(kReuseIdentifier,
                   {{{5, 12}, {20, 20}}, {{28, 0}, {40, 44}}, {{70, 0}, {240, 44}}}) {}

}  // namespace corvanella
