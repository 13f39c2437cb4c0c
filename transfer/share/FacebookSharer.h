#pragma once
// The sharing kit's Facebook sender: an address (a page, or the tell-a-friend recommendation)
// opens the feed dialog, a text is posted to the account's feed, an image to its photos, and
// user information is asked for quietly; each carries the "Get <application>" action with
// the store link. Logins here are made at once, never through the application's callback
// scheme. Main thread only.

#include <string>

#include "transfer/share/ServiceSharers.h"

namespace corvanella {

class FacebookSharer : public DescribedSharer<FacebookSharer> {
  public:
    static SharerClass sharerClassDescription();

    // Completes a login that returns through the service's callback scheme ("fb" and the
    // application's id). No login waits for one here: NO.
    static bool handleOpenURL(const std::string&) { return false; }

  protected:
    void send(const ShareItem& item) override;
};

}  // namespace corvanella
