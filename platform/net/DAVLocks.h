#pragma once
// The write locks of the WebDAV connection (class 2): exclusive and shared locks of depth 0 or
// infinity on the paths below the document root, with timeouts, refresh and unlock, and the
// "If" request field that submits lock tokens and entity tags. One table per running server,
// shared by its connections; nobody logs in, so whoever presents a lock's token holds it.
//
// Paths are DocumentRoot's relative form ("" for the root, "a/b").
//
// Threads: any; one mutex.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

struct DAVLock {
    std::string token;  // "opaquelocktoken:..."
    std::string root;
    bool exclusive = true;
    bool infiniteDepth = true;
    std::string ownerXML;  // the request's <owner> element, echoed back
    std::int64_t timeoutSeconds = 0;
    std::chrono::steady_clock::time_point expires;
};

// What one client can make the table hold: owners are echoed in every lock discovery, so
// their size and number are what a listing costs.
constexpr std::size_t kLargestLockOwner = 4096;
constexpr std::size_t kLocksPerResource = 16;
constexpr std::size_t kLocksInAll = 1024;

// What checking a request needs of a lock, without its owner.
struct DAVLockKey {
    std::string token;
    std::string root;
};

class DAVLockTable {
  public:
    // The locks that hold `path`: its own and the depth-infinity locks of its ancestors.
    std::vector<DAVLock> locksCovering(const std::string& path);
    std::vector<DAVLockKey> keysCovering(const std::string& path);
    // The locks rooted at `path` or below it.
    std::vector<DAVLockKey> keysWithin(const std::string& path);
    // The locks rooted at `path` itself.
    std::vector<DAVLock> locksAt(const std::string& path);

    // A new lock, or nullopt with the reason: a lock already there conflicts, or the table holds
    // as many locks as it takes (on that resource or in all).
    enum class Refusal { Conflict, Full };
    std::optional<DAVLock> lock(const std::string& path, bool exclusive, bool infiniteDepth,
                                std::string ownerXML, std::int64_t timeoutSeconds,
                                Refusal* refusal = nullptr);
    // Extends the lock `token` that holds `path`; nullopt when there is none.
    std::optional<DAVLock> refresh(const std::string& path, const std::string& token,
                                   std::int64_t timeoutSeconds);
    // Whether the lock `token` held `path` and is gone now.
    bool unlock(const std::string& path, const std::string& token);
    // Drops the locks rooted at `path` or below (the items are gone or moved away).
    void removeWithin(const std::string& path);

  private:
    void dropExpired();
    template <class Item, class Wanted>
    std::vector<Item> collect(Wanted wanted);
    std::mutex mutex_;
    std::vector<DAVLock> locks_;
};

// The seconds a "Timeout" field asks for ("Second-600", "Infinite", a list of both), within
// what the server grants.
std::int64_t lockTimeoutSeconds(std::optional<std::string_view> field);

// The "If" request field (RFC 4918 10.4): lists of conditions, each list tagged with the
// resource it is about or about the request's own resource.
struct DAVCondition {
    bool negated = false;
    bool isEntityTag = false;  // else a state token
    std::string value;         // the token without "<>", the entity tag with its quotes
};
struct DAVConditionList {
    std::optional<std::string> resourceTag;  // the tagged resource's URL as written
    std::vector<DAVCondition> conditions;
};
// nullopt for a field that does not parse or holds more than kLargestIfField conditions (what
// one request may make the server evaluate).
constexpr std::size_t kLargestIfField = 64;
std::optional<std::vector<DAVConditionList>> parseIfField(std::string_view field);

}  // namespace platform::net
