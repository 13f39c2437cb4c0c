#pragma once
// The sharing kit's Twitter sender: an address goes through the URL shortener first, then the
// status form opens with the title (or the text), a blank and the short address (the full one
// when shortening fails); a text or an image's title opens the form alone; the form holds at
// most 140 characters. User information is asked for quietly. Main thread only.

#include <string>

#include "transfer/share/ServiceSharers.h"

namespace corvanella {

class TwitterSharer : public DescribedSharer<TwitterSharer> {
  public:
    static constexpr std::size_t kLongestStatus = 140;

    static SharerClass sharerClassDescription();

  protected:
    void send(const ShareItem& item) override;

  private:
    void showStatusForm(const std::string& status);
};

}  // namespace corvanella
