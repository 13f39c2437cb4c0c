#pragma once
// Stands for the history store until the browser lands. No page is ever visited, so the history
// file in the settings folder (the seed copied at the first start) changes only when the history
// is cleared.

#include <string>

namespace corvanella {

class HistoryManager {
  public:
    static HistoryManager& sharedManager();

    // Writes the history when it changed since the last write; it never changes here.
    void savePlistsToDisk() {}
    // Empties the history and writes the empty "history.plist" at once.
    void deleteHistory();
    // A page that finished loading. The history store that keeps visits comes with its own
    // work; until then nothing is recorded.
    void addLinkToHistoryLinkTitle(const std::string&, const std::string&) {}

  private:
    HistoryManager() = default;
};

}  // namespace corvanella
