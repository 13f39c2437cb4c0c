#pragma once
// Answers one question for the browser: is this address's host on the list of blocked hosts?
// The list is an SQLite database shipped with the program and copied into the settings folder
// on first use, then only read (the connection is opened read-only, in the library's serialized
// threading mode, so a lookup from any thread is safe). The first blocked host, and every one
// after it until the person turns the notice off, shows a notice that the feature exists.
// One instance for the life of the process.

#include <atomic>
#include <memory>
#include <string>

struct sqlite3;

namespace corvanella {

class AdBlockManager {
  public:
    static AdBlockManager& sharedManager();

    // Whether blocking is on and the URL's host is in the list.
    bool isURLBlockable(const std::string& url);

    bool canShowAlertFlag() const { return canShowAlertFlag_; }
    bool showingAlertFlag() const { return showingAlertFlag_; }
    // The database's place in the settings folder.
    static std::string databasePath();

    AdBlockManager();
    ~AdBlockManager();
    AdBlockManager(const AdBlockManager&) = delete;
    AdBlockManager& operator=(const AdBlockManager&) = delete;
    void setup();

  private:
    bool hostIsListed(const std::string& host) const;
    void showNotice();

    struct Close {
        void operator()(sqlite3* database) const;
    };
    std::unique_ptr<sqlite3, Close> database_;
    bool databaseJustCreated_ = false;
    std::atomic<bool> canShowAlertFlag_{false};
    std::atomic<bool> showingAlertFlag_{false};
};

}  // namespace corvanella
