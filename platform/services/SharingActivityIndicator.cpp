/*
 * One static optional holds the shown text: showing replaces it, hiding empties it, and reading
 * returns a copy.
 */
#include "platform/services/SharingActivityIndicator.h"

namespace platform::services {

namespace {

std::optional<std::string>& shown() {
    static std::optional<std::string> text;
    return text;
}

}  // namespace

void SharingActivityIndicator::showText(std::string text) {
    shown() = std::move(text);
}

void SharingActivityIndicator::hide() {
    shown().reset();
}

std::optional<std::string> SharingActivityIndicator::text() {
    return shown();
}

}  // namespace platform::services
