#pragma once
// What every screen and service needs and no subsystem owns: the device and system-version
// flags, a few shared images, table cells from interface files, image scaling, the clean-up of
// typed or caught URLs, query escaping, the exclude-from-backup mark, the version string, store
// links, the restricted-site list and the flag that a ringtone is being made.
//
// The class-level operations hold no state and may be called from any thread, except those
// that touch views (cells, buttons, tables), which belong to the main thread. The shared
// instance is made on first use from any thread; its flags and images never change; the
// restricted-site list and the ringtone flag may be used from any thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/Nib.h"

namespace platform::ui {
class Button;
class Image;
class StretchableImage;
class TableView;
}  // namespace platform::ui

namespace corvanella {

class UtilitiesManager {
  public:
    using ImageRef = std::shared_ptr<platform::ui::Image>;
    using StretchableImageRef = std::shared_ptr<platform::ui::StretchableImage>;

    static UtilitiesManager& sharedInstance();

    // Whether the running system is `version` or newer; digit runs compare as numbers.
    static bool isCurrentOSVersionLastestOrEqualTo(std::string_view version);

    // The first top-level object of the interface file that is a T (or derives from it) and has
    // the reuse identifier; nullptr when none is.
    template <class T>
    static std::shared_ptr<T> createNewCellFromNibWithIdentifierAndNibNamedWithClass(
        const std::string& identifier, const std::string& nibName) {
        return platform::ui::Nib::loadCell<T>(nibName, identifier);
    }

    // The image itself when it fits the maxima; otherwise a new one whose side chosen by the
    // image's shape (the width for a wide image, else the height) takes its maximum.
    static ImageRef scaleImageMaxWidthMaxHeight(const ImageRef& image, double maxWidth,
                                                double maxHeight);

    // A URL string fit for loading: without a leading "newtab:", then as given when it parses,
    // else as an internationalised URL, else percent-escaped.
    static std::optional<std::string> fixAndEscapeURLByReplacingRFC3875PercentEscapes(
        const std::optional<std::string>& urlString);
    // The text as one value of a URL query.
    static std::string prepareStringForHTTPQuery(std::string_view text);

    // Excludes the item at a file URL from the backup (backup NO) or includes it (YES), after
    // dropping the older-style backup attribute. NO when the mark cannot be set.
    static bool setBackupAttributeToItemAtURLBackup(const platform::fnd::URL& url, bool backup);

    static std::string currentAppVersionString();
    static std::string createAppStoreLinkForAppID(std::string_view appID);

    // Scrolls a 44-point search bar at the top of the table out of sight, unless the table is
    // already scrolled further.
    static void hideSearchBarForTableView2(platform::ui::TableView& table);

    // A 29 × 29 button with the blue plus images that sends `action` on touch-up inside.
    std::shared_ptr<platform::ui::Button> createBlueAddAccessoryButtonWithTargetSelector(
        const void* target, platform::ui::Control::Action action) const;
    // A grey view just above the table's top edge, seen when the list is pulled down.
    void addGreyBackgroundToTableView(platform::ui::TableView& table) const;

    // The built-in entries followed by `array`'s; an empty or absent array keeps a list that
    // already holds entries.
    void setRestrictedWebsitesArrayWithArray(const std::optional<std::vector<std::string>>& array);
    // YES for an empty or absent string, or one that contains an entry (case matters).
    bool checkPath(const std::optional<std::string>& urlString) const;
    std::vector<std::string> pathsArray() const;
    // Tests: the list back to its built-in entries alone, as when the instance was made.
    void resetForTesting();

    const ImageRef& cellSelectedImage() const { return cellSelectedImage_; }
    const ImageRef& cellUnSelectedImage() const { return cellUnSelectedImage_; }
    const ImageRef& blueAddButtonImage() const { return blueAddButtonImage_; }
    const ImageRef& blueAddPressedImage() const { return blueAddPressedImage_; }
    bool isIOS_4() const { return isIOS_4_; }
    bool isIOS_5() const { return isIOS_5_; }
    bool isIOS_6() const { return isIOS_6_; }
    bool isIOS_7() const { return isIOS_7_; }
    bool isIOS_8() const { return isIOS_8_; }
    bool isIOS_9() const { return isIOS_9_; }
    // The device's own kind, chosen at start; asked each time, so that nothing made earlier
    // keeps another.
    bool is_iPad() const;
    // Written by the ringtone maker's thread, read by the background keep-alive.
    bool isRingtoneCreationInProgress() const { return isRingtoneCreationInProgress_.load(); }
    void setRingtoneCreationInProgress(bool inProgress) {
        isRingtoneCreationInProgress_.store(inProgress);
    }
    const StretchableImageRef& tableHeaderButtonNormalImage() const {
        return tableHeaderButtonNormalImage_;
    }
    const StretchableImageRef& tableHeaderButtonPressedImage() const {
        return tableHeaderButtonPressedImage_;
    }
    const StretchableImageRef& tableHeaderButtonDisabledImage() const {
        return tableHeaderButtonDisabledImage_;
    }

  private:
    UtilitiesManager();
    void setup();

    ImageRef cellSelectedImage_;
    ImageRef cellUnSelectedImage_;
    ImageRef blueAddButtonImage_;
    ImageRef blueAddPressedImage_;
    mutable std::mutex pathsMutex_;
    std::vector<std::string> pathsArray_;
    bool isIOS_4_ = false;
    bool isIOS_5_ = false;
    bool isIOS_6_ = false;
    bool isIOS_7_ = false;
    bool isIOS_8_ = false;
    bool isIOS_9_ = false;
    std::atomic<bool> isRingtoneCreationInProgress_{false};
    StretchableImageRef tableHeaderButtonNormalImage_;
    StretchableImageRef tableHeaderButtonPressedImage_;
    StretchableImageRef tableHeaderButtonDisabledImage_;
};

}  // namespace corvanella
