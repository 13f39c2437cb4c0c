// Makes the browser's host block list: an SQLite database with one table "blacklist" whose
// text column "host" holds one row per blocked host, read from a plain-text list (one host a
// line; blank lines and lines starting with "#" are skipped). The database is written under a
// temporary name and moved into place only when whole.
//
//   make_host_block_list HOSTS.txt OUTPUT.ico

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace {

struct CloseDatabase {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

std::string trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// A host as an address's host reads: no blanks, slashes, colons or control characters.
bool isHost(const std::string& host) {
    for (const unsigned char c : host)
        if (c <= ' ' || c == 0x7f || c == '/' || c == ':' || c == '?' || c == '#') return false;
    return true;
}

bool run(sqlite3* database, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(database, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::cerr << "make_host_block_list: " << (message ? message : "SQLite error") << "\n";
    sqlite3_free(message);
    return false;
}

bool write(std::ifstream& list, const std::string& listName, const std::string& path) {
    sqlite3* opened = nullptr;
    const int result = sqlite3_open(path.c_str(), &opened);
    const std::unique_ptr<sqlite3, CloseDatabase> database(opened);
    if (result != SQLITE_OK) {
        std::cerr << "make_host_block_list: cannot create " << path << "\n";
        return false;
    }
    if (!run(database.get(), "CREATE TABLE blacklist (host TEXT PRIMARY KEY NOT NULL)") ||
        !run(database.get(), "BEGIN"))
        return false;
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database.get(), "INSERT OR IGNORE INTO blacklist (host) VALUES (?1)", -1,
                           &prepared, nullptr) != SQLITE_OK)
        return false;
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> insert(prepared);
    std::string line;
    for (long number = 1; std::getline(list, line); ++number) {
        const std::string host = trimmed(line);
        if (host.empty() || host.front() == '#') continue;
        if (!isHost(host)) {
            std::cerr << listName << ":" << number << ": not a host: " << host << "\n";
            return false;
        }
        sqlite3_bind_text(insert.get(), 1, host.data(), static_cast<int>(host.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) return false;
        sqlite3_reset(insert.get());
    }
    return run(database.get(), "COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_host_block_list HOSTS.txt OUTPUT.ico\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::cerr << "make_host_block_list: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::filesystem::path output(argv[2]);
    // Two builds of one tree may make it at once.
    const std::filesystem::path partial =
        output.string() + "." + std::to_string(getpid()) + ".partial";
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    if (!write(list, argv[1], partial.string())) {
        std::filesystem::remove(partial, ignored);
        return 1;
    }
    std::filesystem::rename(partial, output);
    return 0;
}
