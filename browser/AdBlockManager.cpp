/*
 * Decides whether a web address should be blocked and tells the person about the feature.
 * sharedManager builds the one instance and runs setup, which puts the shipped host list in the
 * settings folder, switches SQLite to serialized mode and opens the list read-only. isURLBlockable
 * reads the block setting, normalizes the URL's host and asks hostIsListed. On a hit it may show a
 * notice on the main thread, using two atomic flags shared by callers on any thread and by the
 * notice's dismiss handler.
 */
#include "browser/AdBlockManager.h"

#include <sqlite3.h>

#include "core/names/SettingsKeys.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Resource name and extension of the list shipped in the bundle; the copy in the settings folder
// keeps the same file name.
constexpr const char* kDatabaseName = "white_bg";
constexpr const char* kDatabaseType = "ico";

// "LOCALHOST." and "localhost" name the same host: lower case, without the root's dot.
std::string normalHostName(const std::string& host) {
    // For example "Ads.Example.COM." becomes "ads.example.com"; several trailing dots all go, and
    // an empty host stays empty.
    std::string name = fnd::lowercaseString(host);
    while (name.ends_with('.')) name.pop_back();
    return name;
}
// A list written elsewhere may spell a host in capitals or with the root's trailing dot.
constexpr const char* kLookup =
    "SELECT host FROM blacklist WHERE host = ?1 COLLATE NOCASE OR host = ?1 || '.' COLLATE NOCASE";

fnd::UserDefaults& defaults() {
    return fnd::UserDefaults::standardUserDefaults();
}

// Lets a unique_ptr finalize a prepared statement on every return path of hostIsListed.
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// The whole library, before any connection: one mode for every thread.
void switchToSerializedMode() {
    // A library built single-threaded cannot be switched, so it is left in the mode it has.
    if (sqlite3_threadsafe() == 0) {
        fnd::logLine("Your SQLite database is not compiled to be threadsafe.");
        return;
    }
    // sqlite3_config is only accepted while the library is shut down, so it is shut down first and
    // initialized again after. If config fails, the next open initializes the library by itself.
    sqlite3_shutdown();
    if (const int result = sqlite3_config(SQLITE_CONFIG_SERIALIZED); result != SQLITE_OK) {
        fnd::logLine(fnd::formatString(
            "setting sqlite thread safe mode to serialized failed!!! return code: %d",
            {std::to_string(result)}));
        return;
    }
    sqlite3_initialize();
}

}  // namespace

void AdBlockManager::Close::operator()(sqlite3* database) const {
    sqlite3_close(database);
}

AdBlockManager& AdBlockManager::sharedManager() {
    // A function-local static, so the instance is built and set up once even when first calls
    // race. It is never deleted, so the this captured by posted tasks and alert handlers stays
    // valid.
    static AdBlockManager* manager = [] {
        auto* made = new AdBlockManager();
        made->setup();
        return made;
    }();
    return *manager;
}

AdBlockManager::AdBlockManager() = default;
AdBlockManager::~AdBlockManager() = default;

std::string AdBlockManager::databasePath() {
    // Home plus Library/Settings/white_bg.ico; the %@ slots take the two listed strings in order.
    return fnd::formatString("%@/%@/white_bg.ico", {fnd::homeDirectory(), "Library/Settings"});
}

void AdBlockManager::setup() {
    std::string path = databasePath();
    // First run: copy the shipped list in. With no shipped list, or a failed copy, the shipped
    // file is opened where it lies; with neither, the missing settings path is kept and its open
    // fails.
    if (!fnd::FileManager::fileExistsAtPath(path)) {
        const auto shipped =
            fnd::Bundle::mainBundle().pathForResource(kDatabaseName, kDatabaseType);
        if (!shipped || !fnd::FileManager::copyItemAtPath(*shipped, path))
            path = shipped.value_or(path);
    }
    // Must come before sqlite3_open_v2, because the mode applies to the library as a whole.
    switchToSerializedMode();
    sqlite3* opened = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &opened,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Kept before the result is checked, so a handle returned by a failed open is still closed by
    // the reset; a null database_ makes every lookup answer not listed.
    database_.reset(opened);
    if (result != SQLITE_OK) database_.reset();
    // The notice stays off for good once the person has chosen to disable it.
    canShowAlertFlag_ = !defaults().boolForKey(kDisableAdBlockerKey);
}

bool AdBlockManager::isURLBlockable(const std::string& url) {
    // Blocking switched off, an unparsable URL or a host not on the list all answer false and
    // leave the notice flags alone.
    if (!defaults().boolForKey(kBlockAdsKey)) return false;
    const auto parsed = fnd::URL::fromString(url);
    if (!parsed || !hostIsListed(normalHostName(parsed->host()))) return false;
    // exchange(true) lets only the first caller through while a notice is up, and the dismiss
    // handler clears the flag again. Off the main thread the notice is posted to the main run loop
    // instead of being shown from the calling thread.
    if (canShowAlertFlag_ && !showingAlertFlag_.exchange(true)) {
        if (fnd::RunLoop::main().isMainThread()) {
            showNotice();
        } else {
            fnd::RunLoop::main().post([this] { showNotice(); });
        }
    }
    return true;
}

bool AdBlockManager::hostIsListed(const std::string& host) const {
    if (!database_) return false;
    sqlite3_stmt* prepared = nullptr;
    // Prepared anew on each lookup and finalized by the unique_ptr on every return; a failed
    // prepare counts as not listed.
    if (sqlite3_prepare_v2(database_.get(), kLookup, -1, &prepared, nullptr) != SQLITE_OK)
        return false;
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(prepared);
    if (!statement) return false;
    // Bound, never pasted into the statement: a quote in a host is just a character.
    sqlite3_bind_text(statement.get(), 1, host.data(), static_cast<int>(host.size()),
                      SQLITE_TRANSIENT);
    // SQLITE_ROW means at least one list row matched; SQLITE_DONE or an error means not listed.
    return sqlite3_step(statement.get()) == SQLITE_ROW;
}

void AdBlockManager::showNotice() {
    const std::string disable = ui::localizedString("Disable this alert");
    auto alert = std::make_shared<ui::AlertView>(
        ui::localizedString("Info"),
        ui::localizedString(
            "The \"Block Ads on Websites\" feature has been added in this version and is enabled "
            "by default. However you can disable this feature in the settings tab in case you "
            "feel that certain websites have stopped working."),
        nullptr, disable, std::vector<std::string>{ui::localizedString("Ok")});
    // The pressed button is matched by its localized title, so disable is captured by value.
    // Choosing it turns the notice off and saves that in the defaults. A negative index returns
    // before showingAlertFlag_ is cleared.
    alert->setDidDismissHandler([this, disable](ui::AlertView& shown, long index) {
        if (index < 0) return;
        if (shown.buttonTitleAtIndex(index) == disable) {
            canShowAlertFlag_ = false;
            defaults().setBoolForKey(true, kDisableAdBlockerKey);
            defaults().synchronize();
        }
        showingAlertFlag_ = false;
    });
    alert->show();
}

}  // namespace corvanella
