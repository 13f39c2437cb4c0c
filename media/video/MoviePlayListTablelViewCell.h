#pragma once
// A row of the video player's playlist panel: the movie's place in the queue ("3:") or, on the
// row of the movie playing, the playing mark in its stead, and the movie's name.

#include <memory>

#include "media/playlists/QueueRowCell.h"

namespace corvanella {

class MoviePlayListTablelViewCell : public QueueRowCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "MoviePlayListTablelViewCell";

    // The cell as its interface file lays it out.
    static std::shared_ptr<MoviePlayListTablelViewCell> make();
    explicit MoviePlayListTablelViewCell(PrivateTag);
};

}  // namespace corvanella
