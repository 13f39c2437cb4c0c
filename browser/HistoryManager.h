#pragma once
// Stands for the history store until the browser lands. No page is ever visited, so the history
// file in the settings folder (the seed copied at the first start) never changes.

namespace corvanella {

class HistoryManager {
  public:
    static HistoryManager& sharedManager();

    // Writes the history when it changed since the last write; it never changes here.
    void savePlistsToDisk() {}

  private:
    HistoryManager() = default;
};

}  // namespace corvanella
