/*
 * Wraps the unrar library's C interface for the reader. Each public call opens the archive through
 * openArchive, which points the library's callback at a CallbackContext on the caller's stack,
 * makes one pass over the headers, and lets the handle's deleter close it. Listing and the
 * encryption probe skip every entry. walkEntries instead asks a visitor about each entry and tests
 * the chosen ones, and the library hands their unpacked bytes to the callback, which forwards them
 * to the delegate. Public methods run their private counterparts inside guarded, so a C++
 * exception becomes a delegate notice and a fallback result.
 */
#include "filemanager/archives/Orvelin.h"

#include <locale.h>
#include <sys/stat.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <unrar/dll.hpp>

#include "platform/foundation/Log.h"

namespace corvanella {

namespace {

// Only for this host code are the entry's attributes read as a Unix mode when looking for a
// symbolic link.
constexpr unsigned kHostUnix = 3;

// The calling thread uses a UTF-8 character type while it lives: the library converts names
// and passwords with the C library, which answers empty names for non-ASCII text in the C
// locale.
class Utf8CharacterType {
  public:
    // When newlocale fails, utf8_ stays null: the thread's locale is left as it was and the
    // destructor does nothing. previous_ keeps what uselocale returned, which may be
    // LC_GLOBAL_LOCALE, so it can be restored exactly.
    Utf8CharacterType() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr))) {
        if (utf8_) previous_ = ::uselocale(utf8_);
    }
    ~Utf8CharacterType() {
        if (!utf8_) return;
        ::uselocale(previous_);
        ::freelocale(utf8_);
    }
    // Copies are refused because two objects would restore and free the same locale twice.
    Utf8CharacterType(const Utf8CharacterType&) = delete;
    Utf8CharacterType& operator=(const Utf8CharacterType&) = delete;

  private:
    locale_t utf8_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

// Code points above 0x10FFFF and UTF-16 surrogates become U+FFFD; every other value is encoded in
// 1 to 4 bytes. Example: 0xE9 is below 0x800, so it gives 0xC0|(0xE9>>6)=0xC3, then
// 0x80|(0xE9&0x3F)=0xA9.
void appendUtf8(std::string& text, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Stops at the first zero or at capacity, so a name that fills the whole field without a
// terminator stays in bounds. Each wchar_t is taken as one code point.
std::string fromWide(const wchar_t* wide, std::size_t capacity) {
    std::string text;
    for (std::size_t i = 0; i < capacity && wide[i] != 0; ++i)
        appendUtf8(text, static_cast<char32_t>(wide[i]));
    return text;
}

// The 8-bit name is bounded with strnlen for the same reason. The wide name is preferred, and the
// 8-bit name stands in when the wide one decodes empty.
OrvelinEntry makeEntry(const RARHeaderDataEx& header, std::size_t index) {
    OrvelinEntry entry;
    entry.index = index;
    entry.fileName.assign(header.FileName, ::strnlen(header.FileName, sizeof header.FileName));
    entry.utf8FileName = fromWide(header.FileNameW, std::size(header.FileNameW));
    if (entry.utf8FileName.empty()) entry.utf8FileName = entry.fileName;
    entry.flags = static_cast<int>(header.Flags);
    // The library marks a folder with one bit where older versions set three.
    if (header.Flags & RHDF_DIRECTORY) entry.flags |= OrvelinEntry::kDirectoryFlags;
    // Joins the two 32-bit halves: UnpSizeHigh 1 with UnpSize 0 gives 4,294,967,296.
    entry.unpSize =
        static_cast<std::int64_t>((std::uint64_t(header.UnpSizeHigh) << 32) | header.UnpSize);
    // Any redirection the library reports counts as a link, and so does a Unix-host entry whose
    // mode is a symbolic link.
    entry.isLink = header.RedirType != 0 ||
                   (header.HostOS == kHostUnix && (header.FileAttr & S_IFMT) == S_IFLNK);
    return entry;
}

// What the library's callback reaches during one operation (its user data).
struct CallbackContext {
    // Listing calls leave data empty, so UCM_PROCESSDATA answers 0 and the bytes are dropped.
    const std::optional<std::string>* password = nullptr;
    std::function<int(std::span<const std::uint8_t>)> data;
};

// Copies the password into the library's buffer of `capacity` characters.
int answerPassword(const CallbackContext& context, LPARAM buffer, LPARAM capacity, bool wide) {
    // -1 refuses the request when there is no password or no room. The narrow copy keeps at most
    // capacity - 1 bytes and terminates: with capacity 128, a 200-byte password copies 127.
    if (!context.password || !*context.password || capacity <= 0) return -1;
    const std::string& password = **context.password;
    if (!wide) {
        const auto count = std::min<std::size_t>(password.size(), std::size_t(capacity) - 1);
        std::memcpy(reinterpret_cast<char*>(buffer), password.data(), count);
        reinterpret_cast<char*>(buffer)[count] = 0;
        return 1;
    }
    auto* target = reinterpret_cast<wchar_t*>(buffer);
    const char* source = password.c_str();
    std::mbstate_t state{};
    // mbsrtowcs decodes with the thread's character type, which Utf8CharacterType has set to
    // UTF-8. An invalid sequence answers -1. count is capped at capacity - 1, so target[count]
    // stays inside the buffer.
    const std::size_t count = std::mbsrtowcs(target, &source, std::size_t(capacity) - 1, &state);
    if (count == static_cast<std::size_t>(-1)) return -1;
    target[count] = 0;
    return 1;
}

int CALLBACK orvelinUnrarCallback(UINT message, LPARAM userData, LPARAM p1, LPARAM p2) {
    // userData is always the address of the CallbackContext that openArchive registered.
    const auto& context = *reinterpret_cast<const CallbackContext*>(userData);
    switch (message) {
        case UCM_PROCESSDATA:
            if (!context.data) return 0;
            // p1 is the data and p2 its length. The delegate's -1 stops the entry and 0 continues.
            return context.data(
                std::span(reinterpret_cast<const std::uint8_t*>(p1), static_cast<std::size_t>(p2)));
        case UCM_NEEDPASSWORDW:
            return answerPassword(context, p1, p2, true);
        case UCM_NEEDPASSWORD:
            return answerPassword(context, p1, p2, false);
        case UCM_CHANGEVOLUMEW:
        case UCM_CHANGEVOLUME:
            // Asked for a volume that is not there: give up, never retry.
            return p2 == RAR_VOL_ASK ? -1 : 0;
        default:
            return 0;
    }
}

struct ArchiveCloser {
    // Any exit of scope closes the archive, including early returns and exceptions.
    void operator()(void* handle) const { RARCloseArchive(handle); }
};
using ArchiveHandle = std::unique_ptr<void, ArchiveCloser>;

// An open archive, or the open's result code.
struct Opened {
    ArchiveHandle handle;
    int result = 0;
    unsigned flags = 0;  // the archive's ROADF_ flags
};

Opened openArchive(const std::string& path, unsigned mode,
                   const std::optional<std::string>& password, CallbackContext& context) {
    // ArcName takes a non-const char*, so a private copy is handed over. It only needs to live
    // through RAROpenArchiveEx.
    std::string pathCopy = path;
    RAROpenArchiveDataEx data{};
    data.ArcName = pathCopy.data();
    data.OpenMode = mode;
    data.Callback = orvelinUnrarCallback;
    // The callback reaches context through this pointer. Callers declare context before opened, so
    // the handle is closed before context dies.
    data.UserData = reinterpret_cast<LPARAM>(&context);
    Opened opened;
    opened.handle.reset(RAROpenArchiveEx(&data));
    opened.flags = data.Flags;
    opened.result = static_cast<int>(data.OpenResult);
    // A null handle with a zero code is still a failure. Any nonzero result drops a handle the
    // library may have returned, so a failed Opened never holds one.
    if (!opened.handle && opened.result == 0) opened.result = Orvelin::kOpenFailed;
    if (opened.result != 0) {
        opened.handle.reset();
        return opened;
    }
    if (password) {
        // The password goes through a scratch copy that is zeroed after the library took it.
        std::string secret = *password;
        RARSetPassword(opened.handle.get(), secret.data());
        std::fill(secret.begin(), secret.end(), '\0');
    }
    return opened;
}

// Answers one entry's choice from a name; stops after it.
class NamedEntryVisitor : public OrvelinEntryVisitor {
  public:
    explicit NamedEntryVisitor(std::string_view name) : name_(name) {}
    // Only the first match counts; every call after it answers Stop. A matching entry of 0 bytes
    // stops at once without unpacking. Entries that do not match are skipped, so an absent name
    // walks to the end.
    Choice orvelinChoiceForEntry(Orvelin&, const OrvelinEntry& entry) override {
        if (found_) return Choice::Stop;
        if (entry.utf8FileName != name_ && entry.fileName != name_) return Choice::Skip;
        found_ = true;
        return entry.unpSize == 0 ? Choice::Stop : Choice::Extract;
    }
    void orvelinDidExtractEntry(Orvelin&, const OrvelinEntry&, int) override {}

  private:
    std::string_view name_;
    bool found_ = false;
};

// Runs `body`; an exception raised inside is told to the delegate and answers `fallback`.
template <class Body, class Result = std::invoke_result_t<Body>>
Result guarded(Orvelin& reader, Result fallback, Body body) {
    // Only exceptions derived from std::exception are caught. A fixed line is logged before the
    // delegate is told.
    try {
        return body();
    } catch (const std::exception& exception) {
        platform::fnd::logLine("n_unrarOpenFile exception");
        if (reader.delegate()) reader.delegate()->orvelinExceptionOccured(reader, exception);
        return fallback;
    }
}

}  // namespace

bool Orvelin::unrarOpenFile(std::string path) {
    // Does no I/O, so it cannot fail.
    setFilename(std::move(path));
    return true;
}

std::optional<std::vector<OrvelinEntry>> Orvelin::unrarListFileHeader(
    const std::optional<std::string>& password, int* failure) {
    // Starts as kUnknown, so an exception inside listFileHeader reports 21.
    int code = kUnknown;
    auto entries = guarded(*this, std::optional<std::vector<OrvelinEntry>>(),
                           [&] { return listFileHeader(password, code); });
    // Any list, even a partial one, reports kSuccess.
    if (failure) *failure = entries ? kSuccess : code;
    return entries;
}

std::optional<std::vector<OrvelinEntry>> Orvelin::listFileHeader(
    const std::optional<std::string>& password, int& failure) {
    const Utf8CharacterType utf8;
    CallbackContext context{&password, {}};
    const Opened opened = openArchive(filename_, RAR_OM_LIST, password, context);
    failure = opened.result;
    if (!opened.handle) return std::nullopt;
    std::vector<OrvelinEntry> entries;
    RARHeaderDataEx header{};
    // The loop ends at the first read that is not a success, and the entries gathered so far are
    // returned. header is reset each pass so fields from one entry never carry into the next.
    while (RARReadHeaderEx(opened.handle.get(), &header) == ERAR_SUCCESS) {
        entries.push_back(makeEntry(header, entries.size()));
        // Set before the name check, so an entry with an empty name reports kBadArchive. The
        // skip's own code then replaces it.
        failure = kBadArchive;
        if (entries.back().utf8FileName.empty()) return std::nullopt;
        failure = RARProcessFile(opened.handle.get(), RAR_SKIP, nullptr, nullptr);
        if (failure != ERAR_SUCCESS) return std::nullopt;
        header = RARHeaderDataEx{};
    }
    return entries;
}

int Orvelin::isRARPasswordProtected() {
    return guarded(*this, 0, [&] { return passwordProtection(); });
}

int Orvelin::passwordProtection() {
    const Utf8CharacterType utf8;
    const std::optional<std::string> noPassword;
    CallbackContext context{&noPassword, {}};
    // With no password given, an archive with encrypted headers either fails with
    // ERAR_MISSING_PASSWORD or opens with ROADF_ENCHEADERS; both answer 1.
    const Opened opened = openArchive(filename_, RAR_OM_LIST, noPassword, context);
    // Encrypted headers: the open itself wants the password.
    if (opened.result == ERAR_MISSING_PASSWORD || (opened.flags & ROADF_ENCHEADERS)) return 1;
    if (!opened.handle) return -1;
    RARHeaderDataEx header{};
    while (RARReadHeaderEx(opened.handle.get(), &header) == ERAR_SUCCESS) {
        if (header.Flags & RHDF_ENCRYPTED) return 1;
        // A failed skip ends the probe as 0 (no encryption found), not -1.
        if (RARProcessFile(opened.handle.get(), RAR_SKIP, nullptr, nullptr) != ERAR_SUCCESS) break;
        header = RARHeaderDataEx{};
    }
    return 0;
}

int Orvelin::extractStream(std::string_view name, const std::optional<std::string>& password) {
    NamedEntryVisitor visitor(name);
    return extractEntries(password, visitor);
}

int Orvelin::extractEntries(const std::optional<std::string>& password,
                            OrvelinEntryVisitor& visitor) {
    return guarded(*this, kUnknown, [&] { return walkEntries(password, visitor); });
}

int Orvelin::walkEntries(const std::optional<std::string>& password, OrvelinEntryVisitor& visitor) {
    const Utf8CharacterType utf8;
    CallbackContext context{
        &password, [this](std::span<const std::uint8_t> data) {
            // Without a delegate the bytes are acknowledged with 0 and discarded.
            return delegate_ ? delegate_->orvelinExtractDataRecieved(*this, data) : 0;
        }};
    const Opened opened = openArchive(filename_, RAR_OM_EXTRACT, password, context);
    if (!opened.handle) return opened.result;
    std::size_t index = 0;
    for (;;) {
        RARHeaderDataEx header{};
        const int read = RARReadHeaderEx(opened.handle.get(), &header);
        if (read == ERAR_END_ARCHIVE) return kSuccess;
        // ERAR_BAD_DATA counts as the end only once at least one header was read. On the first
        // header it is returned as the failure.
        if (read != ERAR_SUCCESS) return read == ERAR_BAD_DATA && index > 0 ? kSuccess : read;
        const OrvelinEntry entry = makeEntry(header, index++);
        const auto choice = visitor.orvelinChoiceForEntry(*this, entry);
        if (choice == OrvelinEntryVisitor::Choice::Stop) return kSuccess;
        if (choice == OrvelinEntryVisitor::Choice::Skip) {
            const int skipped = RARProcessFile(opened.handle.get(), RAR_SKIP, nullptr, nullptr);
            if (skipped != ERAR_SUCCESS) return skipped;
            continue;
        }
        // RAR_TEST unpacks through the callback without writing a file. The visitor hears the
        // result before a failure ends the walk.
        const int result = RARProcessFile(opened.handle.get(), RAR_TEST, nullptr, nullptr);
        visitor.orvelinDidExtractEntry(*this, entry, result);
        if (result != ERAR_SUCCESS) return result;
    }
}

}  // namespace corvanella
