/*
 * Gives every caller the same history store, made on first use and never freed.
 */
#include "browser/HistoryManager.h"

namespace corvanella {

HistoryManager& HistoryManager::sharedManager() {
    static HistoryManager* const instance = new HistoryManager();
    return *instance;
}

}  // namespace corvanella
