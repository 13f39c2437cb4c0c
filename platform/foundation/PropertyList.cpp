/*
 * Reads property lists from bytes or small files and writes them as XML, with libplist doing the
 * parsing and printing. Before input reaches libplist, binary lists go through BinaryShape, which
 * checks the trailer, offset table and object graph for bounds errors, cycles, deep nesting, NUL
 * keys and trees that expand beyond kMaxValues. XML lists go through a tag counter that refuses
 * nesting beyond kMaxDepth. Parsed nodes become Value through toValue; for writing, toPlist builds
 * nodes from a Value and refuses what could not be written or read back, and xmlPropertyList
 * escapes carriage returns and refuses output the reader would reject by size.
 */
#include "platform/foundation/PropertyList.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Strings.h"

namespace platform::fnd {

namespace {

// libplist 2.2 recurses once per nesting level and copies a binary list's object once for every
// reference to it: these bounds keep a hostile file from exhausting the stack or the memory.
constexpr std::size_t kMaxBytes = 64 << 20;
constexpr std::size_t kMaxDepth = 256;
// 1 << 21 is 2,097,152: the cap both on the objects in a binary list and on the values in its
// expanded tree.
constexpr std::uint64_t kMaxValues = 1 << 21;

// Lets PlistPtr release a node tree through plist_free when it goes out of scope.
struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Used here for the iterators and dictionary keys that libplist hands out, which are released with
// free.
struct CFree {
    void operator()(void* p) const { std::free(p); }
};

// Returning nullopt_t lets any function returning an optional write `return corrupt(...)`; `error`
// is filled only when the caller passed one.
std::nullopt_t corrupt(Error* error, const std::string& why) {
    if (error) *error = Error::cocoa(Error::kPropertyListReadCorruptError, why);
    return std::nullopt;
}

// ---- binary lists: the object graph is walked before libplist sees it ----

std::uint64_t bigEndian(const std::uint8_t* p, std::size_t width) {
    // Reads `width` bytes, most significant first: {0x01, 0x02} with width 2 gives 258. Widths up
    // to 8 fit the result.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | p[i];
    return value;
}

// Checks a binary list's structure without building it. problem() runs readTrailer first because
// every other method indexes with the widths and offsets it sets, and keyChecked_ is sized from
// count_ only after that.
class BinaryShape {
  public:
    explicit BinaryShape(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // What makes the list unreadable or unsafe, or nullopt when libplist may parse it.
    std::optional<std::string> problem();

  private:
    std::optional<std::string> readTrailer();
    // The marker of object `index` and the count that follows it; `at` ends up past both.
    std::optional<std::string> header(std::uint64_t index, std::uint8_t& marker,
                                      std::uint64_t& count, std::uint64_t& at) const;
    // The object references of container `index` (none for scalars).
    std::optional<std::string> references(std::uint64_t index, std::vector<std::uint64_t>& refs);
    // libplist 2.2 asserts (aborting the process) on a dictionary key holding a NUL.
    std::optional<std::string> checkKey(std::uint64_t index);

    std::span<const std::uint8_t> bytes_;
    std::size_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t count_ = 0, top_ = 0, tableOffset_ = 0;
    // One flag per object, so a key string shared by many dictionaries is scanned for NUL only
    // once.
    std::vector<bool> keyChecked_;
};

std::optional<std::string> BinaryShape::readTrailer() {
    // The list starts with an 8-byte magic header and ends with a 32-byte trailer; the minimum
    // size demands at least two bytes between them.
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    if (bytes_.size() < kHeader + kTrailer + 2) return "truncated binary property list";
    const std::uint8_t* trailer = bytes_.data() + bytes_.size() - kTrailer;
    // Trailer as read here: byte 6 is the offset width, byte 7 the reference width, then three
    // 8-byte big-endian fields: object count, index of the top object, and position of the offset
    // table.
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    count_ = bigEndian(trailer + 8, 8);
    top_ = bigEndian(trailer + 16, 8);
    tableOffset_ = bigEndian(trailer + 24, 8);
    const std::uint64_t tableEnd = bytes_.size() - kTrailer;
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
        return "binary property list with a broken trailer";
    // The offset table must lie between the header and the trailer and hold count_ entries.
    // Dividing rather than multiplying keeps count_ * offsetSize_ from overflowing: a 100-byte
    // file has tableEnd 68, so with tableOffset_ 60 and offsetSize_ 2 at most 4 objects fit.
    if (count_ == 0 || top_ >= count_ || tableOffset_ < kHeader || tableOffset_ > tableEnd ||
        count_ > (tableEnd - tableOffset_) / offsetSize_)
        return "binary property list with a broken offset table";
    // state, values and keyChecked_ are each allocated with one entry per object, so this also
    // caps those vectors.
    if (count_ > kMaxValues) return "binary property list with too many objects";
    return std::nullopt;
}

std::optional<std::string> BinaryShape::header(std::uint64_t index, std::uint8_t& marker,
                                               std::uint64_t& count, std::uint64_t& at) const {
    const std::uint64_t offset =
        bigEndian(bytes_.data() + tableOffset_ + index * offsetSize_, offsetSize_);
    // Objects must start after the 8-byte header and before the offset table, so reading
    // bytes_[offset] stays in range.
    if (offset < 8 || offset >= tableOffset_) return "binary property list object out of bounds";
    marker = bytes_[offset];
    // The low nibble of the marker is the count; 0xF means the real count follows as an integer
    // object.
    count = marker & 0xF;
    at = offset + 1;
    if (count != 0xF) return std::nullopt;
    // A long count follows as an integer object.
    if (at >= tableOffset_ || bytes_[at] >> 4 != 0x1 || (bytes_[at] & 0xF) > 3)
        return "binary property list with a broken count";
    const std::size_t width = std::size_t{1} << (bytes_[at] & 0xF);
    // at < tableOffset_ was checked above, so this subtraction does not wrap, and comparing this
    // way avoids overflow in at + width.
    if (tableOffset_ - at - 1 < width) return "binary property list with a broken count";
    count = bigEndian(bytes_.data() + at + 1, width);
    at += 1 + width;
    return std::nullopt;
}

std::optional<std::string> BinaryShape::references(std::uint64_t index,
                                                   std::vector<std::uint64_t>& refs) {
    refs.clear();
    std::uint8_t marker = 0;
    std::uint64_t count = 0, at = 0;
    if (auto broken = header(index, marker, count, at)) return broken;
    // Arrays, sets and dictionaries hold references; every other marker is a leaf with no
    // children.
    const unsigned kind = marker >> 4;
    constexpr unsigned kArray = 0xA, kSet = 0xC, kDictionary = 0xD;
    if (kind != kArray && kind != kSet && kind != kDictionary) return std::nullopt;
    // How many references fit before the offset table. A dictionary needs two per entry, keys
    // first and then values, so a count of 10 with refSize_ 2 needs 40 bytes.
    const std::uint64_t room = (tableOffset_ - at) / refSize_;
    const std::uint64_t perEntry = kind == kDictionary ? 2 : 1;
    if (count > room / perEntry) return "binary property list container out of bounds";
    for (std::uint64_t i = 0; i < count * perEntry; ++i) {
        const std::uint64_t ref = bigEndian(bytes_.data() + at + i * refSize_, refSize_);
        if (ref >= count_) return "binary property list reference out of bounds";
        // Only the first `count` references of a dictionary are keys and go through checkKey; the
        // keys are still pushed into refs, so the walk visits them as children too.
        if (kind == kDictionary && i < count)
            if (auto broken = checkKey(ref)) return broken;
        refs.push_back(ref);
    }
    return std::nullopt;
}

std::optional<std::string> BinaryShape::checkKey(std::uint64_t index) {
    if (keyChecked_[index]) return std::nullopt;
    std::uint8_t marker = 0;
    std::uint64_t count = 0, at = 0;
    if (auto broken = header(index, marker, count, at)) return broken;
    const std::uint8_t* text = bytes_.data() + at;
    constexpr unsigned kASCII = 0x5, kUTF16 = 0x6;
    const unsigned kind = marker >> 4;
    // UTF-16 strings take two bytes per character, and a NUL there is a unit whose two bytes are
    // both zero.
    const std::uint64_t unit = kind == kUTF16 ? 2 : 1;
    if (kind != kASCII && kind != kUTF16) return "binary property list key that is no string";
    // Bounds are counted in units: 10 bytes left before the table allow a UTF-16 key of at most 5
    // characters.
    if (count > (tableOffset_ - at) / unit) return "binary property list key out of bounds";
    for (std::uint64_t i = 0; i < count; ++i)
        if (text[i * unit] == 0 && (unit == 1 || text[i * unit + 1] == 0))
            return "binary property list key holding a NUL";
    keyChecked_[index] = true;
    return std::nullopt;
}

// An iterative depth-first walk from the top object over an explicit stack, so deep nesting cannot
// exhaust the native stack. An object reached again while still Open is a cycle. A Done object is
// not entered again, but its recorded tree size is added, so an array referred to 1000 times under
// one parent counts 1000 times.
std::optional<std::string> BinaryShape::problem() {
    if (auto broken = readTrailer()) return broken;
    keyChecked_.assign(count_, false);
    // Depth-first over the graph; `values` is the size of an object's expanded tree.
    enum class State : std::uint8_t { Unseen, Open, Done };
    std::vector<State> state(count_, State::Unseen);
    std::vector<std::uint64_t> values(count_, 0);
    struct Frame {
        std::uint64_t index;
        std::vector<std::uint64_t> refs;
        std::size_t next = 0;
        std::uint64_t values = 1;
    };
    std::vector<Frame> path;
    auto enter = [&](std::uint64_t index) -> std::optional<std::string> {
        // path.size() is the current nesting depth, so opening a level beyond kMaxDepth is
        // refused.
        if (path.size() >= kMaxDepth) return "property list nested too deeply";
        Frame frame{index, {}};
        if (auto broken = references(index, frame.refs)) return broken;
        // The state is set only after references succeeded; any failure stops the whole walk
        // anyway.
        state[index] = State::Open;
        path.push_back(std::move(frame));
        return std::nullopt;
    };
    if (auto broken = enter(top_)) return broken;
    while (!path.empty()) {
        // `frame` refers into `path` and is not used after enter() pushes, which may reallocate
        // the vector.
        Frame& frame = path.back();
        // All children are visited: the object's tree size is final, is stored for later
        // references to it, and is added to its parent's.
        if (frame.next == frame.refs.size()) {
            state[frame.index] = State::Done;
            values[frame.index] = frame.values;
            const std::uint64_t done = frame.values;
            path.pop_back();
            // An array of three strings finishes with values 4, itself plus three leaves, and its
            // parent's count grows by 4.
            if (!path.empty()) path.back().values += done;
            if (!path.empty() && path.back().values > kMaxValues)
                return "binary property list expands to too many values";
            continue;
        }
        const std::uint64_t child = frame.refs[frame.next++];
        if (state[child] == State::Open) return "binary property list refers to itself";
        // A shared object already measured adds its size without being walked again.
        if (state[child] == State::Done) {
            frame.values += values[child];
            if (frame.values > kMaxValues) return "binary property list expands to too many values";
            continue;
        }
        if (auto broken = enter(child)) return broken;
    }
    return std::nullopt;
}

// ---- XML lists: element nesting is counted before libplist sees it ----

// Counts start and end tags outside comments, CDATA, processing instructions, declarations
// and attribute values. Miscounting can only err towards refusing a list.
bool nestedTooDeeply(std::string_view xml) {
    std::size_t depth = 0;
    std::size_t at = 0;
    // Moves `at` just past the next `end`, or to the end of the input when there is none, which
    // ends the loop.
    auto skipPast = [&](std::string_view end) {
        const auto found = xml.find(end, at);
        at = found == std::string_view::npos ? xml.size() : found + end.size();
    };
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            skipPast("?>");
        } else if (rest.starts_with("<!")) {
            // Only up to its own '>': searching the whole rest for '[' made many
            // declarations quadratic.
            const auto close = rest.find('>');
            // A declaration holding '[' before its first '>' has an internal subset and is taken
            // to end at "]>", as in <!DOCTYPE plist [ ... ]>; any other ends at its first '>'.
            skipPast(rest.substr(0, close).find('[') != std::string_view::npos ? "]>" : ">");
        } else if (rest.starts_with("</")) {
            // The depth never drops below zero, so stray end tags cannot cancel later start tags.
            if (depth > 0) --depth;
            skipPast(">");
        } else {
            // A start tag: scan to its closing '>', ignoring any '>' inside a quoted attribute
            // value.
            char quote = 0;
            std::size_t i = at + 1;
            for (; i < xml.size(); ++i) {
                if (quote) {
                    if (xml[i] == quote) quote = 0;
                } else if (xml[i] == '"' || xml[i] == '\'') {
                    quote = xml[i];
                } else if (xml[i] == '>') {
                    break;
                }
            }
            // A tag ending in "/>" opens nothing. A tag without a closing '>' leaves i at the end
            // of the input and still counts.
            const bool empty = i < xml.size() && xml[i - 1] == '/';
            // With kMaxDepth 256, the 257th element open at once refuses the list.
            if (!empty && ++depth > kMaxDepth) return true;
            at = i;
        }
    }
    return false;
}

// ---- libplist nodes to values and back ----

std::optional<Value> toValue(void* node, std::string& problem) {
    // Converts a node recursively, relying on the nesting already being limited before parsing.
    // `problem` is set only for an unsupported type.
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            // libplist 2.2 keeps signed integers as their 64-bit two's complement.
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // Reinterpreting the bits restores negatives: 0xFFFFFFFFFFFFFFFF becomes -1.
            return Value(static_cast<long long>(static_cast<std::int64_t>(u)));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_KEY:
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            // The length is passed, so the string is not cut at a NUL; a null text pointer gives
            // an empty string.
            return Value(text ? std::string(text, length) : std::string());
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const auto* bytes =
                reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
            return Value(bytes ? Value::Data(bytes, bytes + length) : Value::Data());
        }
        case PLIST_DATE: {
            std::int32_t seconds = 0, micros = 0;
            plist_get_date_val(node, &seconds, &micros);
            // Seconds and microseconds combine into fractional seconds: 10 and 500000 give 10.5.
            return Value(Date{seconds + micros / 1e6});
        }
        case PLIST_ARRAY: {
            Value::Array array;
            array.reserve(plist_array_get_size(node));
            plist_array_iter raw = nullptr;
            plist_array_new_iter(node, &raw);
            // The iterator is released on every exit, including the early return after a failed
            // element.
            const std::unique_ptr<void, CFree> iter(raw);
            for (;;) {
                void* item = nullptr;
                plist_array_next_item(node, iter.get(), &item);
                if (!item) break;
                auto value = toValue(item, problem);
                if (!value) return std::nullopt;
                array.push_back(std::move(*value));
            }
            return Value(std::move(array));
        }
        case PLIST_DICT: {
            Value::Dictionary dictionary;
            plist_dict_iter raw = nullptr;
            plist_dict_new_iter(node, &raw);
            const std::unique_ptr<void, CFree> iter(raw);
            for (;;) {
                char* rawKey = nullptr;
                void* item = nullptr;
                plist_dict_next_item(node, iter.get(), &rawKey, &item);
                // The key is owned and released on each round, including the last one, where item
                // is null.
                const std::unique_ptr<char, CFree> key(rawKey);
                if (!item) break;
                auto value = toValue(item, problem);
                if (!value) return std::nullopt;
                // A key repeated in the list keeps its last value; a null key becomes the empty
                // string.
                dictionary.insert_or_assign(key ? key.get() : "", std::move(*value));
            }
            return Value(std::move(dictionary));
        }
        default:
            problem = "property list holds a value of an unsupported type";
            return std::nullopt;
    }
}

// What a conforming XML reader would refuse or change is never written: characters XML cannot
// hold become U+FFFD (a carriage return survives as a character reference, below).
std::string xmlText(const std::string& text) {
    return replacingCharactersXmlCannotHold(text, "\uFFFD");
}

constexpr const char* kTooDeep =
    "a property list nested too deeply to be read back cannot be written";

// libplist writes these as empty elements, which nest nothing.
bool writtenAsEmptyElement(const Value& value) {
    return value.isBool() || (value.array() && value.array()->empty()) ||
           (value.dictionary() && value.dictionary()->empty());
}

// `depth` counts the XML elements around the value, as the reader counts them.
PlistPtr toPlist(const Value& value, std::string& problem, std::size_t depth) {
    // A value at depth 256 that is not empty would open a 257th element, which nestedTooDeeply
    // refuses on reading; <true/> or <array/> opens none.
    if (depth >= kMaxDepth && !writtenAsEmptyElement(value)) {
        problem = kTooDeep;
        return nullptr;
    }
    switch (value.type()) {
        case Value::Type::Null:
            problem = "a null value cannot be written";
            return nullptr;
        case Value::Type::Object:
            problem = "a program object cannot be written to a property list";
            return nullptr;
        case Value::Type::Bool:
            return PlistPtr(plist_new_bool(value.boolValue()));
        case Value::Type::Integer:
            // Negative integers are stored as their two's-complement bit pattern, the reverse of
            // toValue.
            return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(value.integerValue())));
        case Value::Type::Real:
            return PlistPtr(plist_new_real(value.doubleValue()));
        case Value::Type::String: {
            const std::string& text = *value.string();
            // A NUL would cut the C string passed to plist_new_string, so such a string is refused
            // rather than shortened.
            if (text.find('\0') != std::string::npos) {
                problem = "a string holding a NUL cannot be written";
                return nullptr;
            }
            return PlistPtr(plist_new_string(xmlText(text).c_str()));
        }
        case Value::Type::Data: {
            const auto& data = *value.data();
            return PlistPtr(
                plist_new_data(reinterpret_cast<const char*>(data.data()), data.size()));
        }
        case Value::Type::Date: {
            // libplist 2.2 keeps 32-bit seconds; XML keeps whole ones.
            const double seconds = std::floor(value.date()->timeIntervalSinceReferenceDate);
            // Written as a negated range test, so NaN fails it as well.
            if (!(seconds >= std::numeric_limits<std::int32_t>::min() &&
                  seconds <= std::numeric_limits<std::int32_t>::max())) {
                problem = "a date outside 1933-2069 cannot be written";
                return nullptr;
            }
            return PlistPtr(plist_new_date(static_cast<std::int32_t>(seconds), 0));
        }
        case Value::Type::Array: {
            PlistPtr array(plist_new_array());
            for (const Value& element : *value.array()) {
                PlistPtr item = toPlist(element, problem, depth + 1);
                if (!item) return nullptr;
                plist_array_append_item(array.get(), item.release());
            }
            return array;
        }
        case Value::Type::Dictionary: {
            PlistPtr dictionary(plist_new_dict());
            for (const auto& [key, element] : *value.dictionary()) {
                // Each entry writes a <key> element at depth + 1 besides the value, so a non-empty
                // dictionary at depth 255 is refused here even when all its values would be empty
                // elements.
                if (depth + 1 >= kMaxDepth) {
                    problem = kTooDeep;
                    return nullptr;
                }
                if (key.find('\0') != std::string::npos) {
                    problem = "a key holding a NUL cannot be written";
                    return nullptr;
                }
                PlistPtr item = toPlist(element, problem, depth + 1);
                if (!item) return nullptr;
                // The key goes through the same character replacement as string values.
                plist_dict_set_item(dictionary.get(), xmlText(key).c_str(), item.release());
            }
            return dictionary;
        }
    }
    return nullptr;
}

// The whole file, refused when it is no regular file or larger than kMaxBytes.
std::optional<std::vector<std::uint8_t>> readSmallFile(const std::string& path, Error* error) {
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) ::close(fd);
        }
    } file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        if (error) *error = Error::posix(errno, path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return corrupt(error, path + ": not a regular file");
    // The size is checked before allocating, so a file above 64 MiB is never read into memory.
    if (static_cast<std::uint64_t>(info.st_size) > kMaxBytes)
        return corrupt(error, path + ": too large for a property list");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = Error::posix(errno, path + ": " + std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;  // shrank while being read
        got += static_cast<std::size_t>(n);
    }
    // A file that shrank yields only the bytes read; one that grew past st_size is cut at its size
    // when checked.
    bytes.resize(got);
    return bytes;
}

}  // namespace

std::optional<Value> readPropertyList(std::span<const std::uint8_t> bytes, Error* error) {
    if (bytes.empty()) return corrupt(error, "empty property list");
    if (bytes.size() > kMaxBytes) return corrupt(error, "property list too large");
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Only the "bplist00" magic selects the binary path; everything else is treated as XML.
    const bool binary = text.starts_with("bplist00");
    void* raw = nullptr;
    if (binary) {
        if (auto problem = BinaryShape(bytes).problem()) return corrupt(error, *problem);
        // The cast to 32 bits is safe for the length because kMaxBytes, 64 MiB, lies far below
        // 2^32.
        plist_from_bin(text.data(), static_cast<std::uint32_t>(text.size()), &raw);
    } else {
        if (nestedTooDeeply(text)) return corrupt(error, "property list nested too deeply");
        plist_from_xml(text.data(), static_cast<std::uint32_t>(text.size()), &raw);
    }
    const PlistPtr root(raw);
    // A parse failure leaves `raw` null.
    if (!root)
        return corrupt(error,
                       binary ? "unreadable binary property list" : "unreadable XML property list");
    std::string problem;
    auto value = toValue(root.get(), problem);
    if (!value) return corrupt(error, problem);
    return value;
}

std::optional<Value> readPropertyListFromFile(const std::string& path, Error* error) {
    const auto bytes = readSmallFile(path, error);
    if (!bytes) return std::nullopt;
    // Parse errors are caught separately so the path can be put in front of the message; errors
    // from readSmallFile already carry it.
    Error parseError;
    auto value = readPropertyList(*bytes, &parseError);
    if (!value && error) {
        *error = parseError;
        error->localizedDescription = path + ": " + parseError.localizedDescription;
    }
    return value;
}

std::optional<Value::Array> readArrayFromFile(const std::string& path, Error* error) {
    auto value = readPropertyListFromFile(path, error);
    if (!value) return std::nullopt;
    // Moving out of the local Value avoids copying the whole array.
    if (auto* array = value->array()) return std::move(*array);
    return corrupt(error, path + ": the property list holds no array");
}

std::optional<Value::Dictionary> readDictionaryFromFile(const std::string& path, Error* error) {
    auto value = readPropertyListFromFile(path, error);
    if (!value) return std::nullopt;
    if (auto* dictionary = value->dictionary()) return std::move(*dictionary);
    return corrupt(error, path + ": the property list holds no dictionary");
}

std::string xmlPropertyList(const Value& value, Error* error) {
    std::string problem;
    // The <plist> element holds the root.
    const PlistPtr root = toPlist(value, problem, 1);
    if (!root) {
        if (error) *error = Error::cocoa(Error::kPropertyListWriteInvalidError, problem);
        return {};
    }
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &raw, &length);
    const std::unique_ptr<char, void (*)(char*)> xml(raw, plist_to_xml_free);
    if (!xml) {
        if (error) *error = Error::cocoa(Error::kPropertyListWriteInvalidError, "no XML written");
        return {};
    }
    // libplist writes a carriage return raw, which a reader takes for a line feed.
    std::string text;
    text.reserve(length);
    for (const char c : std::string_view(xml.get(), length)) {
        // "a\rb" is written as "a&#13;b".
        if (c == '\r')
            text += "&#13;";
        else
            text += c;
    }
    // Checked after escaping because each carriage return grows by four bytes, and
    // readPropertyList refuses anything over kMaxBytes.
    if (text.size() > kMaxBytes) {
        if (error)
            *error = Error::cocoa(Error::kPropertyListWriteInvalidError,
                                  "a property list too large to be read back cannot be written");
        return {};
    }
    return text;
}

std::optional<Error> writePropertyListToFile(const std::string& path, const Value& value) {
    Error error;
    const std::string xml = xmlPropertyList(value, &error);
    // Each path of xmlPropertyList that returns empty text fills `error`, which is passed on.
    if (xml.empty()) return error;
    // The result of writeFileAtomically is passed through unchanged: nullopt on success.
    return writeFileAtomically(path, xml);
}

}  // namespace platform::fnd
