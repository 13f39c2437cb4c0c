#pragma once
// The download list file, "downloads.plist" in the settings folder: an XML property list whose
// root is an array with one dictionary per download, in list order. What a transfer has in
// memory only (its connection, delegate, rate) is not kept.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace corvanella {

class DownloadItem;

std::string downloadListPath();

// One entry of the list. A running transfer is stored as paused.
platform::fnd::Value::Dictionary downloadListEntry(const DownloadItem& item);

// The items of a list read back: one per dictionary, in order; nothing when there is no file, or
// when it cannot be read as an array (it is then kept aside, StoredList.h). An item whose progress
// reached 1 comes back completed, and one whose transfer was under way comes back paused, since no
// transfer survives a restart. One without a status comes back failed; one without an address that
// is not complete is dropped.
std::optional<std::vector<std::shared_ptr<DownloadItem>>> readDownloadList(const std::string& path);

}  // namespace corvanella
