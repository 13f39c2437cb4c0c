/*
 * Implements the shared lock table and the parsing of the Timeout and If fields. Each table method
 * takes the one mutex and, except removeWithin, first drops expired locks, then reads or changes
 * the vector of locks. Every conflict and coverage test rests on isAtOrBelow and covers. The two
 * parsers touch no table state.
 */
#include "platform/net/DAVLocks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <random>
#include <type_traits>

namespace platform::net {

namespace {

// The upper bound in seconds for every lock: a missing, "Infinite", unusable or larger Timeout
// gets 3600.
constexpr std::int64_t kLongestTimeout = 3600;

std::string newLockToken() {
    // Each thread has its own 64-bit Mersenne Twister, seeded once from random_device, so no lock
    // is needed. Its 128 bits are printed in UUID version 4 form, with the digit 4 and the variant
    // bits 10 forced in.
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::uint64_t high = random();
    const std::uint64_t low = random();
    char text[64];
    std::snprintf(text, sizeof text, "opaquelocktoken:%08x-%04x-4%03x-%04x-%012llx",
                  unsigned(high >> 32), unsigned(high >> 16 & 0xFFFF), unsigned(high & 0xFFF),
                  unsigned((low >> 48 & 0x3FFF) | 0x8000),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

// Whether `path` is `ancestor` or lies below it.
bool isAtOrBelow(const std::string& path, const std::string& ancestor) {
    // The empty path is the root, so it is an ancestor of everything. The '/' test keeps siblings
    // apart: "ab" is not below "a", but "a/b" is.
    if (ancestor.empty() || path == ancestor) return true;
    return path.size() > ancestor.size() && path.starts_with(ancestor) &&
           path[ancestor.size()] == '/';
}

bool covers(const DAVLock& lock, const std::string& path) {
    // A depth-0 lock covers only its own root; a depth-infinity lock also covers everything below
    // it.
    return lock.root == path || (lock.infiniteDepth && isAtOrBelow(path, lock.root));
}

}  // namespace

void DAVLockTable::dropExpired() {
    const auto now = std::chrono::steady_clock::now();
    // Locks expire on steady_clock, so changes to the wall clock never shorten or lengthen them.
    std::erase_if(locks_, [&](const DAVLock& lock) { return lock.expires <= now; });
}

template <class Item, class Wanted>
std::vector<Item> DAVLockTable::collect(Wanted wanted) {
    std::lock_guard guard(mutex_);
    dropExpired();
    std::vector<Item> found;
    for (const auto& lock : locks_) {
        if (!wanted(lock)) continue;
        // Chosen at compile time: DAVLock items copy the whole lock, owner XML included, while key
        // items copy only the token and root.
        if constexpr (std::is_same_v<Item, DAVLock>)
            found.push_back(lock);
        else
            found.push_back({lock.token, lock.root});
    }
    return found;
}

std::vector<DAVLock> DAVLockTable::locksCovering(const std::string& path) {
    return collect<DAVLock>([&](const DAVLock& lock) { return covers(lock, path); });
}

std::vector<DAVLockKey> DAVLockTable::keysCovering(const std::string& path) {
    return collect<DAVLockKey>([&](const DAVLock& lock) { return covers(lock, path); });
}

std::vector<DAVLockKey> DAVLockTable::keysWithin(const std::string& path) {
    // The test runs the other way round from covers: it finds locks on the descendants of `path`
    // that a change to the whole tree would touch.
    return collect<DAVLockKey>([&](const DAVLock& lock) { return isAtOrBelow(lock.root, path); });
}

std::vector<DAVLock> DAVLockTable::locksAt(const std::string& path) {
    return collect<DAVLock>([&](const DAVLock& lock) { return lock.root == path; });
}

std::optional<DAVLock> DAVLockTable::lock(const std::string& path, bool exclusive,
                                          bool infiniteDepth, std::string ownerXML,
                                          std::int64_t timeoutSeconds, Refusal* refusal) {
    std::lock_guard guard(mutex_);
    dropExpired();
    const auto refuse = [&](Refusal why) {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    std::size_t here = 0;
    for (const auto& held : locks_) {
        // Locks overlap when the held lock covers `path`, or when the new depth-infinity lock
        // would reach the held lock's root. Overlap refuses the request only if either lock is
        // exclusive. For example, a held shared infinite lock on "a" admits a new shared lock on
        // "a/b".
        const bool overlaps = covers(held, path) || (infiniteDepth && isAtOrBelow(held.root, path));
        if (overlaps && (exclusive || held.exclusive)) return refuse(Refusal::Conflict);
        if (held.root == path) ++here;
    }
    // The limits are checked after the conflict scan, so a conflicting request reports Conflict
    // even when the table is full. `here` counts only locks rooted exactly at `path`.
    if (here >= kLocksPerResource || locks_.size() >= kLocksInAll ||
        ownerXML.size() > kLargestLockOwner)
        return refuse(Refusal::Full);
    DAVLock lock{newLockToken(),
                 path,
                 exclusive,
                 infiniteDepth,
                 std::move(ownerXML),
                 timeoutSeconds,
                 std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds)};
    locks_.push_back(lock);
    return lock;
}

std::optional<DAVLock> DAVLockTable::refresh(const std::string& path, const std::string& token,
                                             std::int64_t timeoutSeconds) {
    std::lock_guard guard(mutex_);
    dropExpired();
    for (auto& lock : locks_) {
        // The lock must match the token and cover `path`, so a depth-infinity lock on "a" can be
        // refreshed through "a/b".
        if (lock.token != token || !covers(lock, path)) continue;
        lock.timeoutSeconds = timeoutSeconds;
        lock.expires = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        return lock;
    }
    return std::nullopt;
}

bool DAVLockTable::unlock(const std::string& path, const std::string& token) {
    std::lock_guard guard(mutex_);
    dropExpired();
    return std::erase_if(locks_, [&](const DAVLock& lock) {
               // erase_if returns how many locks it removed, so true means at least one went.
               return lock.token == token && covers(lock, path);
           }) > 0;
}

void DAVLockTable::removeWithin(const std::string& path) {
    std::lock_guard guard(mutex_);
    // No expiry pass runs first; only the paths decide what goes.
    std::erase_if(locks_, [&](const DAVLock& lock) { return isAtOrBelow(lock.root, path); });
}

std::int64_t lockTimeoutSeconds(std::optional<std::string_view> field) {
    if (!field) return kLongestTimeout;
    std::string_view rest = *field;
    // The first usable item wins. For "Second-0, Second-600", zero is skipped and 600 is returned.
    // "Second-60x" is skipped because the digits must reach the end. "Second-7200" is capped at
    // 3600.
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item == "Infinite") return kLongestTimeout;
        if (!item.starts_with("Second-")) continue;
        item.remove_prefix(7);
        std::int64_t seconds = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), seconds);
        if (error == std::errc() && end == item.data() + item.size() && seconds > 0)
            return std::min(seconds, kLongestTimeout);
    }
    return kLongestTimeout;
}

std::optional<std::vector<DAVConditionList>> parseIfField(std::string_view field) {
    std::vector<DAVConditionList> lists;
    std::optional<std::string> tag;
    std::size_t i = 0;
    std::size_t conditions = 0;
    const auto skipBlanks = [&] {
        while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    };
    // The text up to `close`, after the opening character at i.
    const auto enclosed = [&](char close) -> std::optional<std::string> {
        // There is no nesting or escaping: the text runs up to the first `close`, and i moves past
        // it.
        const std::size_t end = field.find(close, i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        std::string text(field.substr(i + 1, end - i - 1));
        i = end + 1;
        return text;
    };
    // A "<tag>" applies to every following list until the next tag. Each parenthesised group
    // becomes one list.
    for (skipBlanks(); i < field.size(); skipBlanks()) {
        if (field[i] == '<') {
            tag = enclosed('>');
            if (!tag) return std::nullopt;
            continue;
        }
        if (field[i] != '(') return std::nullopt;
        ++i;
        DAVConditionList list{tag, {}};
        for (skipBlanks(); i < field.size() && field[i] != ')'; skipBlanks()) {
            DAVCondition condition;
            if (field.substr(i, 3) == "Not") {
                condition.negated = true;
                i += 3;
                skipBlanks();
            }
            if (i >= field.size()) return std::nullopt;
            std::optional<std::string> value;
            if (field[i] == '<') {
                value = enclosed('>');
            } else if (field[i] == '[') {
                condition.isEntityTag = true;
                value = enclosed(']');
            }
            if (!value) return std::nullopt;
            condition.value = std::move(*value);
            list.conditions.push_back(std::move(condition));
            // The count runs across all lists, not per list.
            if (++conditions > kLargestIfField) return std::nullopt;
        }
        // An unterminated "(" or an empty "()" fails the field.
        if (i >= field.size() || list.conditions.empty()) return std::nullopt;
        ++i;
        lists.push_back(std::move(list));
    }
    // A field of blanks or tags alone holds no list and fails.
    if (lists.empty()) return std::nullopt;
    return lists;
}

}  // namespace platform::net
