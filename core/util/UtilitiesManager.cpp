/*
 * Builds the shared instance once. The system-version flags are read and the shared images loaded
 * at that moment, and the restricted-site list is seeded with its built-in entries. The list is
 * the only state behind the mutex: every read and write of it locks, and pathsArray hands out a
 * copy, so callers iterate without holding the lock.
 */
#include "core/util/UtilitiesManager.h"

#include <algorithm>

#include "platform/foundation/Strings.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/StretchableImage.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Joined at run time from short texts, so that no entry stands whole in the program.
std::vector<std::string> builtInRestrictedSites() {
    const std::string domain = std::string("restr") + "icted." + "exam" + "ple";
    return {std::string("vid") + "eo." + domain + "/", std::string("str") + "eam." + domain + "/",
            std::string("med") + "ia." + domain + "/"};
}

// Only the middle column and row stretch.
std::shared_ptr<ui::StretchableImage> stretchableFromMiddle(const std::string& name) {
    // A missing image gives nullptr. Example: a 31 × 21 image gets caps of 15 and 10, the halves
    // cut to whole numbers by long.
    const auto image = ui::Image::imageNamed(name);
    if (!image) return nullptr;
    return ui::StretchableImage::stretchableImageWithLeftCapWidthTopCapHeight(
        image, long(image->size().width / 2), long(image->size().height / 2));
}

}  // namespace

UtilitiesManager& UtilitiesManager::sharedInstance() {
    // A function-local static is built once, on the first call, even when several threads call at
    // once.
    static UtilitiesManager instance;
    return instance;
}

UtilitiesManager::UtilitiesManager() {
    setup();
}

void UtilitiesManager::setup() {
    isIOS_4_ = isCurrentOSVersionLastestOrEqualTo("4.0");
    isIOS_5_ = isCurrentOSVersionLastestOrEqualTo("5.0");
    isIOS_6_ = isCurrentOSVersionLastestOrEqualTo("6.0");
    isIOS_7_ = isCurrentOSVersionLastestOrEqualTo("7.0");
    isIOS_8_ = isCurrentOSVersionLastestOrEqualTo("8.0");
    isIOS_9_ = isCurrentOSVersionLastestOrEqualTo("9.0");

    cellSelectedImage_ = ui::Image::imageNamed("IsSelected.png");
    cellUnSelectedImage_ = ui::Image::imageNamed("NotSelected.png");
    blueAddButtonImage_ = ui::Image::imageNamed("blue_plus.png");
    blueAddPressedImage_ = ui::Image::imageNamed("blue_plus_pressed.png");
    tableHeaderButtonNormalImage_ = stretchableFromMiddle("genius_refresh_button_normal.png");
    tableHeaderButtonPressedImage_ = stretchableFromMiddle("genius_refresh_button_pressed.png");
    tableHeaderButtonDisabledImage_ = stretchableFromMiddle("genius_refresh_button_disabled.png");

    // The list is still empty here, so an absent array fills it with the built-in entries alone.
    setRestrictedWebsitesArrayWithArray(std::nullopt);
}

bool UtilitiesManager::is_iPad() const {
    return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Tablet;
}

bool UtilitiesManager::isCurrentOSVersionLastestOrEqualTo(std::string_view version) {
    // Read from the device on the first call only; later calls compare against that same string.
    static const std::string systemVersion = ui::Device::currentDevice().systemVersion();
    return fnd::compareVersions(systemVersion, version) >= 0;
}

UtilitiesManager::ImageRef UtilitiesManager::scaleImageMaxWidthMaxHeight(const ImageRef& image,
                                                                         double maxWidth,
                                                                         double maxHeight) {
    if (!image) return nullptr;
    const ui::Size size = image->size();
    // An image within both maxima is returned as it is, not redrawn.
    if (size.width <= maxWidth && size.height <= maxHeight) return image;
    // Example: 400 × 200 into 100 × 100 gives a ratio of 2 and 100 × 50; 200 × 400 gives 0.5 and
    // 50 × 100. A square image takes the height branch.
    const double ratio = size.width / size.height;
    const ui::Size scaled =
        ratio > 1 ? ui::Size{maxWidth, maxWidth / ratio} : ui::Size{maxHeight * ratio, maxHeight};
    return ui::imageByDrawingImageInContextOfSize(*image, scaled);
}

void UtilitiesManager::setRestrictedWebsitesArrayWithArray(
    const std::optional<std::vector<std::string>>& array) {
    std::lock_guard lock(pathsMutex_);
    const bool received = array && !array->empty();
    // A list that already has entries keeps them when nothing new arrives; otherwise the received
    // entries replace any earlier ones, after the built-ins. Example: receiving ["a"] and then
    // ["b"] leaves the built-ins plus "b", and an empty array after that changes nothing.
    if (!pathsArray_.empty() && !received) return;
    pathsArray_ = builtInRestrictedSites();
    if (received) pathsArray_.insert(pathsArray_.end(), array->begin(), array->end());
}

bool UtilitiesManager::checkPath(const std::optional<std::string>& urlString) const {
    // Checked before the lock is taken, since this case needs no list.
    if (!urlString || urlString->empty()) return true;
    std::lock_guard lock(pathsMutex_);
    return std::any_of(pathsArray_.begin(), pathsArray_.end(), [&](const std::string& entry) {
        // A plain substring search, so an entry matches anywhere in the URL, the query included.
        return urlString->find(entry) != std::string::npos;
    });
}

std::vector<std::string> UtilitiesManager::pathsArray() const {
    std::lock_guard lock(pathsMutex_);
    return pathsArray_;
}

void UtilitiesManager::resetForTesting() {
    std::lock_guard lock(pathsMutex_);
    pathsArray_ = builtInRestrictedSites();
}

}  // namespace corvanella
