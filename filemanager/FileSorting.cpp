/*
 * Sorts a listing in place by one of six keys picked by a stored index. Each key is computed once
 * per record. The (key, position) pairs are then stable-sorted and the records moved into the new
 * order, so records with equal keys keep their listing order.
 */
#include "filemanager/FileSorting.h"

#include <algorithm>
#include <numeric>

#include "platform/foundation/Strings.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// The values are the stored setting's numbers.
enum SortIndex : std::int32_t {
    kByName = 0,
    kByModification = 1,
    kByCreation = 2,
    kBySize = 3,
    kByType = 4,
    kByNaturalName = 5,
};

// A record without a date sorts as the oldest.
double dateValue(const std::optional<fnd::Date>& date) {
    // -1e300 is below any real interval, so in newest-first order an undated record goes last.
    return date ? date->timeIntervalSinceReferenceDate : -1e300;
}

double modificationOf(const FileRecord& record) {
    if (const auto file = fileOf(record)) return dateValue(file->dateModified());
    // A record that is not a file is taken to be a folder.
    return dateValue(folderOf(record)->dateModified());
}

double creationOf(const FileRecord& record) {
    if (const auto file = fileOf(record)) return dateValue(file->dateCreated());
    return dateValue(folderOf(record)->dateCreated());
}

std::int64_t sizeOf(const FileRecord& record) {
    const auto file = fileOf(record);
    return file ? file->size() : 0;
}

std::int64_t typeOf(const FileRecord& record) {
    const auto file = fileOf(record);
    return file ? file->type() : 0;
}

// Sorts by a key computed once per record.
template <class Key, class Less>
void sortByKey(FileRecords& records, Key key, Less less) {
    using Value = decltype(key(records.front()));
    std::vector<std::pair<Value, std::size_t>> keyed;
    keyed.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) keyed.emplace_back(key(records[i]), i);
    // Sorting pairs rather than records keeps each key computation to one per record, however many
    // comparisons the sort makes.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    FileRecords sorted;
    sorted.reserve(records.size());
    // Each record is moved exactly once because the stored positions form a permutation.
    for (const auto& entry : keyed) sorted.push_back(std::move(records[entry.second]));
    records = std::move(sorted);
}

}  // namespace

std::int32_t sortIndexForStoredValue(std::int64_t stored) {
    // A stored 7 or 1003 gives 0.
    return stored >= kByName && stored <= kByNaturalName ? static_cast<std::int32_t>(stored)
                                                         : kByName;
}

void sortFileRecords(FileRecords& records, std::int32_t sortIndex) {
    if (records.empty()) return;
    const auto ascending = [](const auto& a, const auto& b) { return a < b; };
    const auto descending = [](const auto& a, const auto& b) { return a > b; };
    switch (sortIndexForStoredValue(sortIndex)) {
        case kByModification:
            // Greater-than puts the newest first.
            return sortByKey(records, modificationOf, descending);
        case kByCreation:
            return sortByKey(records, creationOf, descending);
        case kBySize:
            return sortByKey(records, sizeOf, ascending);
        case kByType:
            return sortByKey(records, typeOf, ascending);
        case kByNaturalName:
            return sortByKey(
                records,
                [](const FileRecord& r) { return fnd::localizedStandardSortKey(nameOf(r)); },
                ascending);
        // Covers kByName and, through the clamp, every other value.
        default:
            return sortByKey(
                records, [](const FileRecord& r) { return fnd::caseInsensitiveSortKey(nameOf(r)); },
                ascending);
    }
}

}  // namespace corvanella
