#pragma once
// A row of the now-playing list. The list fills it. Main thread only.

#include <memory>

#include "media/playlists/QueueRowCell.h"

namespace corvanella {

class MusicPlayListTablelViewCell : public QueueRowCell {
  public:
    static constexpr const char* kReuseIdentifier = "MusicPlayListTablelViewCell";

    // As its interface file makes it.
    static std::shared_ptr<MusicPlayListTablelViewCell> make();
    MusicPlayListTablelViewCell();
};

}  // namespace corvanella
