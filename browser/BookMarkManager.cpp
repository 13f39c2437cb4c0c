/*
 * Returns the one shared manager, made on first call and never destroyed.
 */
#include "browser/BookMarkManager.h"

namespace corvanella {

BookMarkManager& BookMarkManager::sharedManager() {
    static BookMarkManager* const instance = new BookMarkManager();
    return *instance;
}

}  // namespace corvanella
