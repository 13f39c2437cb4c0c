/*
 * Tests the property-list reader and writer. It checks round trips through XML and files, and
 * refusal to write values a list cannot hold while keeping the earlier file. It checks XML text
 * sanitizing against Python's plistlib, depth and size limits shared by writer and reader, and
 * reading binary lists from libplist and plistlib. It also checks rejection of malformed input and
 * reporting of file errors. everyType supplies one dictionary covering every supported kind of
 * value, rebuilt for each comparison. binaryList, arrayOf and nestedArrays assemble binary lists
 * byte by byte, so the malformed cases can be exact.
 */
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "tests/support/PythonPlist.h"
#include "tests/support/TempHome.h"

namespace platform::fnd {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes unchanged, with no terminator added.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Parses two hex digits per byte with base-16 stoi. The loop bound ignores an odd trailing digit.
Bytes fromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// The dictionary covers both long long limits, a double that binary cannot hold exactly (0.1), and
// a very large negative double. It has text with XML-special characters, quotes, a tab, a newline
// and non-ASCII letters. It holds all 256 byte values, empty text, data and containers, and a
// negative date.
Value everyType() {
    Value::Data allBytes;
    for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<std::uint8_t>(i));
    return Value(Value::Dictionary{
        {"yes", true},
        {"no", false},
        {"zero", 0},
        {"negative", -42},
        {"max", std::numeric_limits<long long>::max()},
        {"min", std::numeric_limits<long long>::min()},
        {"tenth", 0.1},
        {"huge", -1.5e300},
        {"text", "Grüße <b>&amp;</b> \"quoted\" 'single'\ttab\nline"},
        {"empty text", ""},
        {"bytes", allBytes},
        {"no bytes", Value::Data{}},
        {"date", Date{599627045}},
        {"old date", Date{-86400 * 365}},
        {"list", Value::Array{1, "two", Value::Array{}, Value::Dictionary{{"k", 3.5}}}},
        {"nothing", Value::Dictionary{}},
    });
}

TEST(PropertyList, RoundTripsEveryTypeThroughXML) {
    Error error;
    // On failure xmlPropertyList returns an empty string and fills `error`, so an empty string is
    // the failure signal.
    const std::string xml = xmlPropertyList(everyType(), &error);
    ASSERT_FALSE(xml.empty()) << error.localizedDescription;
    EXPECT_TRUE(xml.starts_with("<?xml")) << xml;
    const auto back = readPropertyList(bytesOf(xml), &error);
    ASSERT_TRUE(back) << error.localizedDescription;
    EXPECT_EQ(*back, everyType()) << xml;
}

TEST(PropertyList, WritesFilesAtomicallyAndReadsThemBack) {
    const corvanella::test::TempHome home;
    const std::string path = (home.documents() / "list.plist").string();
    // The writer returns an optional error, and nullopt means the file was written.
    ASSERT_EQ(writePropertyListToFile(path, everyType()), std::nullopt);
    const auto dictionary = readDictionaryFromFile(path);
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(Value(*dictionary), everyType());

    Error error;
    // The file holds a dictionary, so asking for an array fails as corrupt with a message saying
    // so. After an array is written, the reverse holds for readDictionaryFromFile.
    EXPECT_FALSE(readArrayFromFile(path, &error));
    EXPECT_EQ(error.code, Error::kPropertyListReadCorruptError);
    EXPECT_NE(error.localizedDescription.find("no array"), std::string::npos);

    ASSERT_EQ(writePropertyListToFile(path, Value(Value::Array{"a"})), std::nullopt);
    EXPECT_EQ(readArrayFromFile(path), (Value::Array{"a"}));
    EXPECT_FALSE(readDictionaryFromFile(path));
}

TEST(PropertyList, RefusesToWriteWhatAListCannotHold) {
    struct Thing : Object {};
    const corvanella::test::TempHome home;
    const std::string path = (home.documents() / "kept.plist").string();
    ASSERT_EQ(writePropertyListToFile(path, Value(Value::Array{"old"})), std::nullopt);
    // Each value is refused. They are: a null Value, an arbitrary Object, a null nested in an
    // array or two dictionaries deep, text and a key with an embedded NUL, a date too large, and a
    // NaN date. The nested cases show the check recurses.
    const Value unwritable[] = {
        Value(),
        Value(std::make_shared<Thing>()),
        Value(Value::Array{1, Value()}),
        Value(Value::Dictionary{{"a", Value(Value::Dictionary{{"b", Value()}})}}),
        Value(std::string("a\0b", 3)),
        Value(Value::Dictionary{{std::string("k\0", 2), 1}}),
        Value(Date{1e12}),
        Value(Date{std::nan("")}),
    };
    for (const Value& value : unwritable) {
        Error error;
        EXPECT_EQ(xmlPropertyList(value, &error), "");
        EXPECT_EQ(error.domain, Error::kCocoaErrorDomain);
        EXPECT_EQ(error.code, Error::kPropertyListWriteInvalidError);
        EXPECT_FALSE(error.localizedDescription.empty());
        // An error is returned every time. The final read then shows the earlier ["old"] file
        // survives every failed write.
        EXPECT_TRUE(writePropertyListToFile(path, value));
    }
    EXPECT_EQ(readArrayFromFile(path), (Value::Array{"old"}));
}

// What XML 1.0 cannot hold never reaches the file: a conforming reader (Python's plistlib)
// reads every text back, a carriage return as itself and anything else as U+FFFD.
TEST(PropertyList, WritesTextThatAConformingXmlReaderReadsBack) {
    struct Case {
        std::string written;
        std::string read;
    };
    // U+FFFD, the replacement character, in UTF-8.
    const std::string replaced = "\uFFFD";
    // C0 controls other than tab, LF and CR are replaced, and DEL passes through. CRLF and a lone
    // CR must survive a reader that normalizes line ends, so the writer has to write them out. The
    // noncharacters U+FFFE and U+FFFF are replaced. Each invalid byte is replaced once.
    // Private-use characters and U+FFFD itself are kept.
    const Case cases[] = {
        {"Title\x01"
         "End",
         "Title" + replaced + "End"},
        {"a\x0B"
         "b\x1F"
         "c\x7F",
         "a" + replaced + "b" + replaced + "c\x7F"},
        {"line\r\nnext\rlast\ttab\n", "line\r\nnext\rlast\ttab\n"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", replaced + replaced},  // U+FFFE, U+FFFF
        // Each byte of a surrogate's encoding is no UTF-8 on its own.
        {"bad \xFF byte, \xED\xA0\x80 surrogate",
         "bad " + replaced + " byte, " + replaced + replaced + replaced + " surrogate"},
        {"Grüße 🙂 \uE000\uFFFD", "Grüße 🙂 \uE000\uFFFD"},
    };
    const corvanella::test::TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // The text serves as both key and value, so both written forms are checked.
        const Value list(Value::Array{Value::Dictionary{{c.written, c.written}}});
        const auto path = home.path() / "text.plist";
        ASSERT_EQ(writePropertyListToFile(path.string(), list), std::nullopt);
        const Value expected(Value::Array{Value::Dictionary{{c.read, c.read}}});
        EXPECT_EQ(readPropertyListFromFile(path.string()), expected);
        // Each text as the hex of its UTF-8, so that nothing is lost on the way back.
        std::string hex;
        for (const char ch : c.read) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(ch));
            hex += two;
        }
        EXPECT_EQ(corvanella::test::runPython(
                      home.path(),
                      "for k, v in plistlib.load(open('text.plist', 'rb'))[0].items():\n"
                      "    print(k.encode().hex(), v.encode().hex())\n"),
                  hex + " " + hex + "\n");
    }
}

// The writer and the reader agree on the deepest and the largest list: whatever is written is
// read back, and the deepest lists are refused no earlier than the reader would.
TEST(PropertyList, WritesNothingItsReaderWouldRefuse) {
    // Wraps `innermost` in `depth` single-element arrays; a depth of 0 returns it unchanged.
    const auto nested = [](int depth, Value innermost) {
        Value value = std::move(innermost);
        for (int i = 0; i < depth; ++i) value = Value(Value::Array{std::move(value)});
        return value;
    };
    struct Case {
        int arrays;
        Value innermost;
        bool written;
    };
    // Levels count elements that hold something: <plist>, each array, and the innermost element.
    // An empty array written as <array/> adds none, while a dictionary adds itself and its <key>.
    // For example, 253 arrays plus a dictionary and its key give 1 + 253 + 1 + 1 = 256, the
    // deepest allowed, so 254 arrays is too deep.
    const Case cases[] = {
        // <plist>, then 254 arrays, then the innermost element: 256 levels, the deepest.
        {254, Value("leaf"), true},
        {255, Value("leaf"), false},
        {255, Value(Value::Array{}), true},  // written as <array/>, which nests nothing
        {256, Value(Value::Array{}), false},
        {253, Value(Value::Dictionary{{"k", true}}), true},
        {254, Value(Value::Dictionary{{"k", true}}), false},  // its <key> one level too deep
        {400, Value(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrays);
        const Value value = nested(c.arrays, c.innermost);
        Error error;
        const std::string xml = xmlPropertyList(value, &error);
        // The writer either refuses with write-invalid or writes something the reader returns
        // unchanged. It never writes a list its own reader would refuse.
        EXPECT_EQ(!xml.empty(), c.written) << error.localizedDescription;
        if (xml.empty()) {
            EXPECT_EQ(error.code, Error::kPropertyListWriteInvalidError);
            continue;
        }
        const auto back = readPropertyList(bytesOf(xml), &error);
        ASSERT_TRUE(back) << error.localizedDescription;
        EXPECT_EQ(*back, value);
    }

    // Text that only fits once its carriage returns are written out is too large as well.
    const std::string returns((64 << 20) / 5, '\r');
    Error error;
    EXPECT_EQ(xmlPropertyList(Value(returns), &error), "");
    EXPECT_EQ(error.code, Error::kPropertyListWriteInvalidError);
    const std::string fits((64 << 20) - 1024, 'a');
    const std::string xml = xmlPropertyList(Value(fits), &error);
    ASSERT_FALSE(xml.empty()) << error.localizedDescription;
    EXPECT_EQ(readPropertyList(bytesOf(xml), &error), Value(fits));
}

TEST(PropertyList, ReadsBinaryListsFromLibplistsWriter) {
    // Builds the tree with libplist and serializes it to binary. The output is copied into
    // `binary` before plist_to_bin_free releases libplist's buffer.
    void* root = plist_new_dict();
    // The second argument is in microseconds, so 250000 shows up below as a quarter second.
    plist_dict_set_item(root, "when", plist_new_date(599627045, 250000));
    // An unsigned node holding the bit pattern of -9, which the reader must read back as signed
    // -9.
    plist_dict_set_item(root, "n", plist_new_uint(static_cast<std::uint64_t>(-9)));
    plist_dict_set_item(root, "on", plist_new_bool(1));
    plist_dict_set_item(root, "r", plist_new_real(0.25));
    plist_dict_set_item(root, "s", plist_new_string("naïve"));
    plist_dict_set_item(root, "ключ", plist_new_string("значение"));  // UTF-16 in the file
    plist_dict_set_item(root, "d", plist_new_data("\x01\x00\x02", 3));
    void* list = plist_new_array();
    plist_array_append_item(list, plist_new_string("x"));
    plist_array_append_item(list, plist_new_dict());
    plist_dict_set_item(root, "list", list);
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &raw, &length);
    plist_free(root);
    const Bytes binary(raw, raw + length);
    plist_to_bin_free(raw);

    Error error;
    const auto value = readPropertyList(binary, &error);
    ASSERT_TRUE(value) << error.localizedDescription;
    EXPECT_EQ(*value, Value(Value::Dictionary{
                          {"when", Date{599627045.25}},
                          {"n", -9},
                          {"on", true},
                          {"r", 0.25},
                          {"s", "naïve"},
                          {"ключ", "значение"},
                          {"d", Value::Data{1, 0, 2}},
                          {"list", Value::Array{"x", Value::Dictionary{}}},
                      }));
}

// What Python's plistlib.dumps writes, read in a zone far from UTC.
TEST(PropertyList, ReadsWhatPythonsPlistlibWrites) {
    // Saves TZ and switches to a zone far from UTC, so any local-time conversion in date parsing
    // would shift the date.
    const char* oldZone = std::getenv("TZ");
    const std::string savedZone = oldZone ? oldZone : "";
    setenv("TZ", "America/New_York", 1);
    tzset();

    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>big</key>
	<integer>9223372036854775807</integer>
	<key>blob</key>
	<data>
	AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEy
	MzQ1Njc4OTo7
	</data>
	<key>ea</key>
	<array/>
	<key>empty</key>
	<dict/>
	<key>flag</key>
	<true/>
	<key>list</key>
	<array>
		<integer>1</integer>
		<string>two</string>
		<real>3.0</real>
	</array>
	<key>name</key>
	<string>Ünïcode &amp; &lt;x&gt;</string>
	<key>neg</key>
	<integer>-7</integer>
	<key>off</key>
	<false/>
	<key>when</key>
	<date>2020-01-02T03:04:05Z</date>
</dict>
</plist>
)";
    // Expected bytes 0 to 59. The <data> above spans two lines with tabs and newlines, which the
    // reader must skip.
    Value::Data blob;
    for (int i = 0; i < 60; ++i) blob.push_back(static_cast<std::uint8_t>(i));
    // The <date> ends in Z, so the expected value is built from Unix seconds and must not depend
    // on TZ.
    const Date when = Date::fromUnixSeconds(1577934245);
    const Value expectedXML(Value::Dictionary{
        {"big", std::numeric_limits<long long>::max()},
        {"blob", blob},
        {"ea", Value::Array{}},
        {"empty", Value::Dictionary{}},
        {"flag", true},
        {"list", Value::Array{1, "two", 3.0}},
        {"name", "Ünïcode & <x>"},
        {"neg", -7},
        {"off", false},
        {"when", when},
    });
    Error error;
    const auto fromXML = readPropertyList(bytesOf(xml), &error);
    ASSERT_TRUE(fromXML) << error.localizedDescription;
    EXPECT_EQ(*fromXML, expectedXML);

    // plistlib.dumps(..., fmt=FMT_BINARY); the two "a" share one object.
    const Bytes binary = fromHex(
        "62706c6973743030d80102030405060708090a0b0d0e0f10115362696754626c"
        "6f62546c697374516e546e616d65526f6b5172547768656e1300000100000000"
        "004200ffa20c0c516113fffffffffffffffd6300dc006e00ef09234004000000"
        "0000003341c1deca9280000008191d2227292e3133384144474952595a630000"
        "00000000010100000000000000120000000000000000000000000000006c");
    const auto fromBinary = readPropertyList(binary, &error);
    ASSERT_TRUE(fromBinary) << error.localizedDescription;
    EXPECT_EQ(*fromBinary, Value(Value::Dictionary{
                               {"name", "Ünï"},
                               {"n", -3},
                               {"big", 1LL << 40},
                               {"r", 2.5},
                               {"ok", true},
                               {"when", when},
                               {"blob", Value::Data{0x00, 0xff}},
                               {"list", Value::Array{"a", "a"}},
                           }));

    // Puts TZ back exactly, unsetting it if it was unset, so later tests see the original zone.
    if (oldZone)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A binary list from raw object encodings, with 4-byte offsets and references.
Bytes binaryList(const std::vector<Bytes>& objects, std::uint64_t top = 0) {
    // The layout is the "bplist00" header, then the objects back to back, then a table of 4-byte
    // big-endian offsets. A 32-byte trailer follows: six zero bytes, the offset size 4, the
    // reference size 4, then the object count, top object index and table offset as 8 bytes each.
    Bytes out = bytesOf("bplist00");
    std::vector<std::uint32_t> offsets;
    for (const Bytes& object : objects) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), object.begin(), object.end());
    }
    const std::uint64_t table = out.size();
    // Writes `value` big-endian in `width` bytes, most significant byte first.
    auto put = [&out](std::uint64_t value, int width) {
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    for (const std::uint32_t offset : offsets) put(offset, 4);
    out.insert(out.end(), 6, 0);
    out.push_back(4);
    out.push_back(4);
    put(objects.size(), 8);
    put(top, 8);
    put(table, 8);
    return out;
}

Bytes arrayOf(const std::vector<std::uint32_t>& refs) {
    // The count sits in the low four bits of the marker, so this holds for at most 15 references.
    // Each reference is 4 bytes big-endian to match binaryList's reference size.
    Bytes object{static_cast<std::uint8_t>(0xA0 | refs.size())};
    for (const std::uint32_t ref : refs)
        for (int shift = 24; shift >= 0; shift -= 8)
            object.push_back(static_cast<std::uint8_t>(ref >> shift));
    return object;
}

const Bytes kFalse{0x08};
const Bytes kOneEntryDictionary{0xD1, 0, 0, 0, 1, 0, 0, 0, 2};  // key object 1, value object 2

// Each of `levels` arrays holds the next one `fanOut` times.
Bytes nestedArrays(std::uint32_t levels, std::size_t fanOut) {
    std::vector<Bytes> objects;
    for (std::uint32_t i = 0; i + 1 < levels; ++i)
        objects.push_back(arrayOf(std::vector<std::uint32_t>(fanOut, i + 1)));
    objects.push_back(kFalse);
    return binaryList(objects);
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(PropertyList, RefusesBrokenAndHostileInput) {
    // plistlib.dumps({"u": plistlib.UID(1)}, fmt=FMT_BINARY)
    const Bytes keyedArchive = fromHex(
        "62706c6973743030d1010251758001080b0d0000000000000101000000000000"
        "00030000000000000000000000000000000f");
    // Cutting 5 bytes leaves the trailer incomplete.
    Bytes truncated = keyedArchive;
    truncated.resize(truncated.size() - 5);
    Bytes badTable = binaryList({kFalse});
    // The last byte is the low byte of the table offset, the last field of the trailer.
    badTable.back() = 0xF0;  // offset table past the end

    // Every case must fail the same way: Cocoa domain, read-corrupt code, and a non-empty message.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"blank", bytesOf(" \n")},
        {"garbage", bytesOf("\x01\x02garbage\xff")},
        {"html", bytesOf("<html><body>hi</body></html>")},
        {"truncated XML", bytesOf("<plist><dict><key>a</key><string>abc")},
        {"entity from outside",
         bytesOf(
             R"(<?xml version="1.0"?><!DOCTYPE plist [<!ENTITY x SYSTEM "file:///etc/passwd">]><plist><string>&x;</string></plist>)")},
        {"header only", bytesOf("bplist00")},
        {"truncated binary", truncated},
        {"keyed-archive UID", keyedArchive},
        {"offset table past the end", badTable},
        {"reference past the end", binaryList({arrayOf({7})})},
        {"object refers to itself", binaryList({arrayOf({0})})},
        {"key holding a NUL", binaryList({kOneEntryDictionary, {0x62, 0, 'a', 0, 0}, kFalse})},
        {"key that is no string", binaryList({kOneEntryDictionary, {0x10, 5}, kFalse})},
        {"top object past the end", binaryList({kFalse}, 3)},
        {"deep XML", bytesOf("<plist>" + repeated("<array>", 100000) +
                             repeated("</array>", 100000) + "</plist>")},
        {"deep XML hidden by comment",
         bytesOf("<plist><!--" + repeated("</array>", 5000) + "-->" + repeated("<array>", 5000) +
                 repeated("</array>", 5000) + "</plist>")},
        // Each declaration is looked at up to its own end only, or this runs for minutes.
        {"deep XML behind many declarations",
         bytesOf("<plist>" + repeated("<!x>", 2000000) + repeated("<array>", 5000) +
                 repeated("</array>", 5000) + "</plist>")},
        {"deep binary", nestedArrays(100000, 1)},
        {"exploding binary", nestedArrays(40, 2)},
    };
    for (const auto& c : cases) {
        Error error;
        EXPECT_FALSE(readPropertyList(c.bytes, &error)) << c.name;
        EXPECT_EQ(error.domain, Error::kCocoaErrorDomain) << c.name;
        EXPECT_EQ(error.code, Error::kPropertyListReadCorruptError) << c.name;
        EXPECT_FALSE(error.localizedDescription.empty()) << c.name;
    }
    // Shared objects and moderate nesting stay readable.
    EXPECT_TRUE(readPropertyList(nestedArrays(12, 2)));
    EXPECT_TRUE(readPropertyList(nestedArrays(200, 1)));
}

TEST(PropertyList, ReportsFilesItCannotRead) {
    const corvanella::test::TempHome home;
    Error error;
    // A missing file is a POSIX error carrying errno, not a corrupt list.
    EXPECT_FALSE(readPropertyListFromFile((home.path() / "missing.plist").string(), &error));
    EXPECT_EQ(error.domain, Error::kPOSIXErrorDomain);
    EXPECT_EQ(error.code, ENOENT);

    // A directory is reported as a corrupt list.
    EXPECT_FALSE(readPropertyListFromFile(home.documents().string(), &error));
    EXPECT_EQ(error.code, Error::kPropertyListReadCorruptError);

    const auto fifo = home.path() / "pipe.plist";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A read opened the usual way would wait for a writer that never comes.
    EXPECT_FALSE(readDictionaryFromFile(fifo.string(), &error));  // must not block

    const auto broken = home.writeFile("broken.plist", "<plist><dict><key>a");
    EXPECT_FALSE(readDictionaryFromFile(broken.string(), &error));
    // The message names the file that failed.
    EXPECT_NE(error.localizedDescription.find("broken.plist"), std::string::npos);
}

}  // namespace
}  // namespace platform::fnd
