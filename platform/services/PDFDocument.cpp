#include "platform/services/PDFDocument.h"

#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <map>
#include <variant>
#include <vector>

#include "platform/foundation/FileHandle.h"
#include "platform/foundation/Path.h"
#include "platform/uikit/StandInScreen.h"

namespace platform::services {

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- A small reader of PDF objects: enough for the trailer and the encryption dictionary ----

struct PdfObject;
using PdfDictionary = std::map<std::string, PdfObject>;
using PdfArray = std::vector<PdfObject>;
struct PdfReference {
    long number = 0;
    long generation = 0;
};
struct PdfName {
    std::string name;
};
struct PdfObject {
    std::variant<std::monostate, double, bool, Bytes, PdfName, PdfReference, PdfArray,
                 PdfDictionary>
        value;
};

class Reader {
  public:
    Reader(const std::string& text, std::size_t position) : text_(text), at_(position) {}

    std::optional<PdfObject> object(int depth = 0) {
        skipSpace();
        if (at_ >= text_.size() || depth > 32) return std::nullopt;
        const char c = text_[at_];
        if (c == '<' && peek(1) == '<') return dictionary(depth);
        if (c == '<') return hexString();
        if (c == '(') return literalString();
        if (c == '[') return array(depth);
        if (c == '/') return PdfObject{PdfName{name()}};
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')
            return numberOrReference();
        if (text_.compare(at_, 4, "true") == 0) return at_ += 4, PdfObject{true};
        if (text_.compare(at_, 5, "false") == 0) return at_ += 5, PdfObject{false};
        return std::nullopt;
    }

  private:
    char peek(std::size_t ahead) const {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
    }
    static bool isDelimiter(char c) {
        return std::isspace(static_cast<unsigned char>(c)) ||
               std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
    }
    void skipSpace() {
        while (at_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[at_]))) {
                ++at_;
            } else if (text_[at_] == '%') {
                while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
            } else {
                return;
            }
        }
    }
    std::string name() {
        ++at_;
        std::string out;
        while (at_ < text_.size() && !isDelimiter(text_[at_])) out.push_back(text_[at_++]);
        return out;
    }
    std::optional<PdfObject> dictionary(int depth) {
        at_ += 2;
        PdfDictionary entries;
        for (;;) {
            skipSpace();
            if (at_ >= text_.size()) return std::nullopt;
            if (text_[at_] == '>' && peek(1) == '>') {
                at_ += 2;
                return PdfObject{std::move(entries)};
            }
            if (text_[at_] != '/') return std::nullopt;
            const std::string key = name();
            auto value = object(depth + 1);
            if (!value) return std::nullopt;
            entries[key] = std::move(*value);
        }
    }
    std::optional<PdfObject> array(int depth) {
        ++at_;
        PdfArray items;
        for (;;) {
            skipSpace();
            if (at_ >= text_.size()) return std::nullopt;
            if (text_[at_] == ']') {
                ++at_;
                return PdfObject{std::move(items)};
            }
            auto value = object(depth + 1);
            if (!value) return std::nullopt;
            items.push_back(std::move(*value));
        }
    }
    std::optional<PdfObject> hexString() {
        ++at_;
        Bytes bytes;
        int high = -1;
        for (; at_ < text_.size() && text_[at_] != '>'; ++at_) {
            const char c = text_[at_];
            if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
            const int digit = std::isdigit(static_cast<unsigned char>(c))
                                  ? c - '0'
                                  : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
            if (high < 0) {
                high = digit;
            } else {
                bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
                high = -1;
            }
        }
        if (high >= 0) bytes.push_back(static_cast<std::uint8_t>(high * 16));
        if (at_ >= text_.size()) return std::nullopt;
        ++at_;
        return PdfObject{std::move(bytes)};
    }
    std::optional<PdfObject> literalString() {
        ++at_;
        Bytes bytes;
        int nesting = 1;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '(') ++nesting;
            if (c == ')' && --nesting == 0) return PdfObject{std::move(bytes)};
            if (c != '\\') {
                bytes.push_back(static_cast<std::uint8_t>(c));
                continue;
            }
            if (at_ >= text_.size()) break;
            const char e = text_[at_++];
            static const std::map<char, char> kEscapes = {{'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                                          {'b', '\b'}, {'f', '\f'}, {'(', '('},
                                                          {')', ')'},  {'\\', '\\'}};
            if (const auto found = kEscapes.find(e); found != kEscapes.end()) {
                bytes.push_back(static_cast<std::uint8_t>(found->second));
            } else if (e >= '0' && e <= '7') {
                int value = e - '0';
                for (int i = 0;
                     i < 2 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7'; ++i)
                    value = value * 8 + (text_[at_++] - '0');
                bytes.push_back(static_cast<std::uint8_t>(value));
            } else if (e == '\r') {
                if (at_ < text_.size() && text_[at_] == '\n') ++at_;
            } else if (e != '\n') {
                bytes.push_back(static_cast<std::uint8_t>(e));
            }
        }
        return std::nullopt;
    }
    std::optional<PdfObject> numberOrReference() {
        const std::size_t start = at_;
        while (at_ < text_.size() && !isDelimiter(text_[at_])) ++at_;
        const std::string first = text_.substr(start, at_ - start);
        const std::size_t afterFirst = at_;
        // "N G R" is a reference.
        skipSpace();
        const std::size_t secondStart = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
        if (at_ > secondStart) {
            const std::string second = text_.substr(secondStart, at_ - secondStart);
            skipSpace();
            if (at_ < text_.size() && text_[at_] == 'R' &&
                (at_ + 1 == text_.size() || isDelimiter(text_[at_ + 1]))) {
                ++at_;
                return PdfObject{PdfReference{std::atol(first.c_str()), std::atol(second.c_str())}};
            }
        }
        at_ = afterFirst;
        return PdfObject{std::atof(first.c_str())};
    }

    const std::string& text_;
    std::size_t at_;
};

// The last place a key stands as a whole name ("/Encrypt", not "/EncryptMetadata").
std::optional<std::size_t> lastKey(const std::string& text, const std::string& key) {
    for (std::size_t at = text.rfind(key); at != std::string::npos;
         at = at == 0 ? std::string::npos : text.rfind(key, at - 1)) {
        const std::size_t after = at + key.size();
        const char next = after < text.size() ? text[after] : ' ';
        if (!std::isalnum(static_cast<unsigned char>(next))) return after;
    }
    return std::nullopt;
}

// The object "N G obj", its last definition.
std::optional<PdfObject> indirectObject(const std::string& text, const PdfReference& reference) {
    const std::string header =
        std::to_string(reference.number) + " " + std::to_string(reference.generation) + " obj";
    for (std::size_t at = text.rfind(header); at != std::string::npos;
         at = at == 0 ? std::string::npos : text.rfind(header, at - 1)) {
        if (at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]))) continue;
        return Reader(text, at + header.size()).object();
    }
    return std::nullopt;
}

const PdfObject* entry(const PdfDictionary& dictionary, const std::string& key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

double number(const PdfDictionary& dictionary, const std::string& key, double fallback) {
    const PdfObject* value = entry(dictionary, key);
    const auto* n = value ? std::get_if<double>(&value->value) : nullptr;
    return n ? *n : fallback;
}

Bytes bytes(const PdfDictionary& dictionary, const std::string& key) {
    const PdfObject* value = entry(dictionary, key);
    const auto* b = value ? std::get_if<Bytes>(&value->value) : nullptr;
    return b ? *b : Bytes{};
}

struct Security {
    PdfDictionary dictionary;
    Bytes firstID;
};

bool isPdf(const std::string& text) {
    return text.find("%PDF-") < 1024;
}

// The encryption dictionary and the first file identifier, when the trailer names one.
std::optional<Security> security(const std::string& text) {
    const auto encryptAt = lastKey(text, "/Encrypt");
    if (!encryptAt) return std::nullopt;
    auto value = Reader(text, *encryptAt).object();
    if (!value) return std::nullopt;
    if (const auto* reference = std::get_if<PdfReference>(&value->value))
        value = indirectObject(text, *reference);
    const auto* dictionary = value ? std::get_if<PdfDictionary>(&value->value) : nullptr;
    if (!dictionary) return std::nullopt;
    Security found{*dictionary, {}};
    if (const auto idAt = lastKey(text, "/ID")) {
        const auto ids = Reader(text, *idAt).object();
        const auto* array = ids ? std::get_if<PdfArray>(&ids->value) : nullptr;
        if (array && !array->empty())
            if (const auto* first = std::get_if<Bytes>(&array->front().value))
                found.firstID = *first;
    }
    return found;
}

// ---- The standard security handler's user password ----

const std::array<std::uint8_t, 32> kPadding = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

Bytes digest(const EVP_MD* md, const Bytes& data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    if (!EVP_Digest(data.data(), data.size(), out.data(), &length, md, nullptr)) return {};
    out.resize(length);
    return out;
}

Bytes rc4(const Bytes& key, const Bytes& data) {
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    Bytes out(data.size());
    for (std::size_t n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = data[n] ^ s[(s[i] + s[j]) & 0xFF];
    }
    return out;
}

bool rc4PasswordOpens(const Security& security, const std::string& password, int revision) {
    const PdfDictionary& dictionary = security.dictionary;
    const Bytes owner = bytes(dictionary, "O");
    const Bytes user = bytes(dictionary, "U");
    if (owner.size() < 32 || user.size() < 16) return false;
    const std::size_t keyLength =
        revision == 2 ? 5 : static_cast<std::size_t>(number(dictionary, "Length", 40)) / 8;
    if (keyLength < 5 || keyLength > 16) return false;

    // The password padded (or cut) to 32 bytes.
    Bytes input(kPadding.begin(), kPadding.end());
    const std::size_t typed = std::min<std::size_t>(password.size(), 32);
    std::copy(password.begin(), password.begin() + static_cast<std::ptrdiff_t>(typed),
              input.begin());
    std::copy(kPadding.begin(), kPadding.end() - static_cast<std::ptrdiff_t>(typed),
              input.begin() + static_cast<std::ptrdiff_t>(typed));
    input.insert(input.end(), owner.begin(), owner.begin() + 32);
    const auto permissions =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(number(dictionary, "P", 0)));
    for (int shift = 0; shift < 32; shift += 8)
        input.push_back(static_cast<std::uint8_t>(permissions >> shift));
    input.insert(input.end(), security.firstID.begin(), security.firstID.end());
    const PdfObject* metadata = entry(dictionary, "EncryptMetadata");
    const bool* encryptMetadata = metadata ? std::get_if<bool>(&metadata->value) : nullptr;
    if (revision >= 4 && encryptMetadata && !*encryptMetadata) input.insert(input.end(), 4, 0xFF);
    Bytes key = digest(EVP_md5(), input);
    if (key.size() < keyLength) return false;
    if (revision >= 3)
        for (int i = 0; i < 50; ++i)
            key = digest(EVP_md5(), Bytes(key.begin(), key.begin() + keyLength));
    key.resize(keyLength);

    if (revision == 2)
        return rc4(key, Bytes(kPadding.begin(), kPadding.end())) ==
               Bytes(user.begin(), user.begin() + 32);
    Bytes check;
    check.reserve(kPadding.size() + security.firstID.size());
    for (const std::uint8_t b : kPadding) check.push_back(b);
    for (const std::uint8_t b : security.firstID) check.push_back(b);
    Bytes value = rc4(key, digest(EVP_md5(), check));
    for (std::uint8_t round = 1; round <= 19; ++round) {
        Bytes roundKey = key;
        for (auto& b : roundKey) b ^= round;
        value = rc4(roundKey, value);
    }
    return value.size() >= 16 && std::equal(value.begin(), value.begin() + 16, user.begin());
}

// The revision 6 hash of a password with a salt (no owner key for the user password).
Bytes revision6Hash(const Bytes& password, const Bytes& salt) {
    Bytes input = password;
    input.insert(input.end(), salt.begin(), salt.end());
    Bytes k = digest(EVP_sha256(), input);
    for (int round = 0;; ++round) {
        Bytes k1;
        for (int i = 0; i < 64; ++i) {
            k1.insert(k1.end(), password.begin(), password.end());
            k1.insert(k1.end(), k.begin(), k.end());
        }
        Bytes e(k1.size() + 16);
        int length = 0, tail = 0;
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        const bool encrypted =
            context &&
            EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, k.data(), k.data() + 16) &&
            EVP_CIPHER_CTX_set_padding(context, 0) &&
            EVP_EncryptUpdate(context, e.data(), &length, k1.data(), static_cast<int>(k1.size())) &&
            EVP_EncryptFinal_ex(context, e.data() + length, &tail);
        EVP_CIPHER_CTX_free(context);
        if (!encrypted) return {};
        e.resize(static_cast<std::size_t>(length + tail));
        int sum = 0;
        for (int i = 0; i < 16; ++i) sum += e[i];
        const EVP_MD* next = sum % 3 == 0   ? EVP_sha256()
                             : sum % 3 == 1 ? EVP_sha384()
                                            : EVP_sha512();
        k = digest(next, e);
        if (round >= 63 && e.back() <= round - 31) break;
    }
    k.resize(32);
    return k;
}

bool aesPasswordOpens(const Security& security, const std::string& password) {
    const Bytes user = bytes(security.dictionary, "U");
    if (user.size() < 48) return false;
    const Bytes utf8(password.begin(),
                     password.begin() + std::min<std::size_t>(password.size(), 127));
    const Bytes hash = revision6Hash(utf8, Bytes(user.begin() + 32, user.begin() + 40));
    return hash.size() == 32 && std::equal(hash.begin(), hash.end(), user.begin());
}

bool opens(const Security& security, const std::string& password) {
    const PdfObject* filter = entry(security.dictionary, "Filter");
    const auto* name = filter ? std::get_if<PdfName>(&filter->value) : nullptr;
    if (!name || name->name != "Standard") return false;
    const int revision = static_cast<int>(number(security.dictionary, "R", 0));
    if (revision >= 2 && revision <= 4) return rc4PasswordOpens(security, password, revision);
    if (revision == 6) return aesPasswordOpens(security, password);
    return false;
}

std::size_t countPages(const std::string& text) {
    std::size_t pages = 0;
    for (std::size_t at = text.find("/Type"); at != std::string::npos;
         at = text.find("/Type", at + 5)) {
        std::size_t value = at + 5;
        while (value < text.size() && std::isspace(static_cast<unsigned char>(text[value])))
            ++value;
        if (text.compare(value, 5, "/Page") != 0) continue;
        const char next = value + 5 < text.size() ? text[value + 5] : ' ';
        if (!std::isalnum(static_cast<unsigned char>(next))) ++pages;
    }
    return pages;
}

}  // namespace

bool PDFDocument::isPasswordProtectedAtPath(const std::string& path) {
    const auto text = fnd::contentsOfRegularFile(path);
    return text && isPdf(*text) && security(*text).has_value();
}

bool PDFDocument::passwordOpensDocumentAtPath(const std::string& path,
                                              const std::string& password) {
    const auto text = fnd::contentsOfRegularFile(path);
    if (!text || !isPdf(*text)) return false;
    const auto found = security(*text);
    return !found || opens(*found, password);
}

std::shared_ptr<PDFDocument> PDFDocument::documentWithFilePathPassword(
    const std::string& path, const std::optional<std::string>& password) {
    const auto text = fnd::contentsOfRegularFile(path);
    if (!text || !isPdf(*text)) return nullptr;
    if (const auto found = security(*text); found && !opens(*found, password.value_or("")))
        return nullptr;
    return std::make_shared<PDFDocument>(path, countPages(*text));
}

PDFViewController::PDFViewController(std::shared_ptr<PDFDocument> document)
    : ui::ViewController("PDFViewController"), document_(std::move(document)) {
    setTitle(document_ ? fnd::lastPathComponent(document_->filePath()) : std::string());
    setHidesBottomBarWhenPushed(true);
}

void PDFViewController::loadView() {
    setView(ui::makeStandInScreenView(
        {title()}, {{"Done", [weak = weak_from_this()] {
                         if (const auto self = weak.lock())
                             static_cast<PDFViewController&>(*self).simulateDoneButtonTap();
                     }}}));
}

bool PDFViewController::simulateDoneButtonTap() {
    if (!delegate_) return false;
    delegate_->dismissPDFViewController(*this);
    return true;
}

}  // namespace platform::services
