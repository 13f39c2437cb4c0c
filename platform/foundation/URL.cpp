/*
 * Parses URL strings strictly into components, resolves relative references and rebuilds each
 * URL's text from its parts. fromString splits the input from the right: fragment after '#', then
 * query after '?', then a scheme before a ':' that comes before any '/', then an authority after
 * "//", and keeps the rest as the path. Each piece is checked against its allowed characters.
 * resolve, standardized and fromString each end by calling compose to refresh text_, and
 * operator== compares that text, so any change to a component must be followed by compose. Host
 * names are converted between Unicode and ASCII through libidn2.
 */
#include "platform/foundation/URL.h"

#include <arpa/inet.h>
#include <idn2.h>
#include <strings.h>

#include <filesystem>
#include <memory>

#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"

namespace platform::fnd {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Whether every character of `text` is unreserved, a sub-delimiter, one of `extra`, or part
// of a well-formed "%XX".
bool isMadeOf(std::string_view text, std::string_view extra) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // A '%' needs two hex digits after it. For "%4" at the end, i + 2 reaches the size and
            // the text is rejected; "%41" skips both digits.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

bool isScheme(std::string_view text) {
    if (text.empty() || !isAlpha(text.front())) return false;
    for (const char c : text)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

bool isIPLiteral(std::string_view host) {
    if (host.size() < 2 || host.front() != '[' || host.back() != ']') return false;
    const std::string inner(host.substr(1, host.size() - 2));
    // IPvFuture form: 'v', one or more hex digits, '.', then at least one more character from the
    // unreserved, sub-delimiter or ':' sets. The '%' escape is not allowed there.
    if (!inner.empty() && (inner.front() == 'v' || inner.front() == 'V')) {  // IPvFuture
        const auto dot = inner.find('.');
        if (dot == std::string::npos || dot == 1 || dot + 1 == inner.size()) return false;
        for (std::size_t i = 1; i < dot; ++i)
            if (!isHex(inner[i])) return false;
        const std::string_view rest = std::string_view(inner).substr(dot + 1);
        return rest.find('%') == std::string_view::npos && isMadeOf(rest, ":");
    }
    in6_addr address{};
    return ::inet_pton(AF_INET6, inner.c_str(), &address) == 1;
}

// RFC 3986, 5.2.4.
std::string removeDotSegments(std::string_view input) {
    std::string output;
    // Moves segments one at a time from input to output. For "/a/b/../c": "/a" and "/b" are
    // appended, "/../" becomes "/" and drops "/b", then "/c" is appended, giving "/a/c".
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // "/.." becomes "/" so that a trailing ".." still leaves a trailing slash.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto slash = output.rfind('/');
            // Drops the last output segment with its leading '/'. With no '/' in the output, the
            // whole output is cleared.
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // Searching from 1 keeps a leading '/' attached to the segment it introduces.
            const auto next = input.find('/', 1);
            const auto segment = input.substr(0, next);
            output.append(segment);
            input.remove_prefix(segment.size());
        }
    }
    return output;
}

// Without an authority, a path that came to start with "//" would read back as an authority
// ("http:/.//evil/x" must not become "http://evil/x"); "/." in front keeps it a path.
std::string pathWithoutDotSegments(std::string_view path, bool hasAuthority) {
    std::string output = removeDotSegments(path);
    if (!hasAuthority && output.starts_with("//")) output.insert(0, "/.");
    return output;
}

std::optional<std::string> idnConvert(std::string_view host, bool toASCII) {
    char* converted = nullptr;
    const std::string input(host);
    const int result = toASCII ? ::idn2_to_ascii_8z(input.c_str(), &converted,
                                                    IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL)
                               : ::idn2_to_unicode_8z8z(input.c_str(), &converted, 0);
    // Owns the buffer libidn2 allocated, so it is freed on the failure path too.
    const std::unique_ptr<char, decltype(&::idn2_free)> owned(converted, &::idn2_free);
    if (result != IDN2_OK || !converted) return std::nullopt;
    return std::string(converted);
}

bool isASCII(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::optional<URL> URL::fromString(std::string_view text) {
    // An empty string is rejected here, though resolve treats an empty reference as valid.
    if (text.empty()) return std::nullopt;
    URL url;
    std::string_view rest = text;

    const auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        const auto fragment = rest.substr(hash + 1);
        if (!isMadeOf(fragment, ":@/?")) return std::nullopt;
        url.fragment_ = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    const auto question = rest.find('?');
    if (question != std::string_view::npos) {
        const auto query = rest.substr(question + 1);
        if (!isMadeOf(query, ":@/?")) return std::nullopt;
        url.query_ = std::string(query);
        rest = rest.substr(0, question);
    }
    // A ':' before any '/' ends the scheme; a relative reference cannot hold one there.
    const auto colon = rest.find(':');
    // A relative path such as "a/b:c" has its ':' after a '/', so it is not taken as a scheme.
    if (colon != std::string_view::npos && colon < rest.find('/')) {
        if (!isScheme(rest.substr(0, colon))) return std::nullopt;
        url.scheme_ = std::string(rest.substr(0, colon));
        rest = rest.substr(colon + 1);
    }
    if (rest.starts_with("//")) {
        url.hasAuthority_ = true;
        rest.remove_prefix(2);
        std::string_view authority = rest.substr(0, rest.find('/'));
        rest.remove_prefix(authority.size());
        const auto at = authority.find('@');
        if (at != std::string_view::npos) {
            const auto userInfo = authority.substr(0, at);
            if (!isMadeOf(userInfo, ":")) return std::nullopt;
            url.userInfo_ = std::string(userInfo);
            authority.remove_prefix(at + 1);
        }
        // For a bracketed host, the port colon is searched from the ']' onward, so the colons
        // inside an IPv6 literal are skipped. An unclosed '[' fails.
        const auto bracket = authority.starts_with('[') ? authority.find(']') : 0;
        if (bracket == std::string_view::npos) return std::nullopt;
        const auto portColon = authority.find(':', bracket);
        const auto host = authority.substr(0, portColon);
        if (host.starts_with('[') ? !isIPLiteral(host) : !isMadeOf(host, "")) return std::nullopt;
        url.host_ = std::string(host);
        if (portColon != std::string_view::npos) {
            const auto port = authority.substr(portColon + 1);
            for (const char c : port)
                if (!isDigit(c)) return std::nullopt;
            // The length check comes first so that stoi never sees a value too large for an int.
            // An empty port ("h:") is accepted and later reads as no port.
            if (port.size() > 5 || (!port.empty() && std::stoi(std::string(port)) > 65535))
                return std::nullopt;
            url.portText_ = std::string(port);
        }
    }
    if (!isMadeOf(rest, ":@/")) return std::nullopt;
    url.path_ = std::string(rest);
    // text_ is rebuilt from the components rather than copied from the input.
    url.text_ = url.compose(url.host_);
    return url;
}

std::optional<URL> URL::fromInternationalString(std::string_view text) {
    std::string prepared(text);
    const auto start = prepared.find("://");
    if (start != std::string::npos) {
        const auto hostStart = [&] {
            const auto authorityStart = start + 3;
            const auto authorityEnd = prepared.find_first_of("/?#", authorityStart);
            // Only an '@' inside the authority counts, and the host starts after the last one, so
            // the user part is never converted.
            const auto at = prepared.rfind('@', authorityEnd);
            return at == std::string::npos || at < authorityStart ? authorityStart : at + 1;
        }();
        // The host ends at the port colon or at the path, query or fragment. An ASCII host is left
        // untouched.
        const auto hostEnd = prepared.find_first_of(":/?#", hostStart);
        const auto host = std::string_view(prepared).substr(hostStart, hostEnd - hostStart);
        if (!isASCII(host)) {
            const auto ascii = hostToASCII(host);
            if (!ascii) return std::nullopt;
            prepared.replace(hostStart, host.size(), *ascii);
        }
    }
    std::string escaped;
    for (const char c : prepared) {
        if (static_cast<unsigned char>(c) < 0x80) {
            escaped.push_back(c);
            continue;
        }
        // Each non-ASCII byte is passed to the escaping on its own, so a multi-byte character
        // becomes one escape per byte.
        escaped += stringByAddingPercentEscapes(std::string_view(&c, 1));
    }
    return fromString(escaped);
}

URL URL::fileURLWithPath(std::string_view path) {
    std::error_code ignored;
    std::string absolute(path);
    if (!absolute.starts_with('/'))
        absolute = (std::filesystem::current_path(ignored) / absolute).string();
    // If the current folder cannot be read, the result of the join may be relative, so a '/' is
    // prefixed.
    if (!absolute.starts_with('/')) absolute.insert(0, "/");  // no current folder to be had
    std::string escaped = "file://";
    for (std::size_t i = 0; i < absolute.size(); ++i) {
        const char c = absolute[i];
        if (c == '/' && i > 0 && absolute[i - 1] == '/') continue;
        const bool keep = isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@' || c == '/';
        // Characters outside the kept set are escaped so that the strict parse below accepts the
        // text.
        escaped += keep ? std::string(1, c) : stringByAddingPercentEscapesForQueryValue({&c, 1});
    }
    return *fromString(escaped);
}

std::optional<URL> URL::resolve(const URL& base, std::string_view relative) {
    if (base.scheme_.empty()) return std::nullopt;
    // The empty reference is the base itself, without its fragment.
    const auto reference = relative.empty() ? std::optional<URL>(URL()) : fromString(relative);
    if (!reference) return std::nullopt;
    URL target = *reference;
    if (!reference->scheme_.empty()) {
        // A reference with its own scheme keeps all its parts, and only its path loses dot
        // segments.
        target.path_ = pathWithoutDotSegments(reference->path_, target.hasAuthority_);
    } else {
        if (!reference->hasAuthority_) {
            target.hasAuthority_ = base.hasAuthority_;
            target.userInfo_ = base.userInfo_;
            target.host_ = base.host_;
            target.portText_ = base.portText_;
            if (reference->path_.empty()) {
                target.path_ = base.path_;
                if (!reference->query_) target.query_ = base.query_;
            } else if (reference->path_.starts_with('/')) {
                target.path_ = pathWithoutDotSegments(reference->path_, target.hasAuthority_);
            } else {
                // Merging follows RFC 3986, 5.2.3. The base path up to and including its last '/'
                // is joined to the reference path: "/a/b" with "c" gives "/a/c". A base with an
                // authority and an empty path gives "/c".
                const auto slash = base.path_.rfind('/');
                const std::string merged =
                    base.hasAuthority_ && base.path_.empty()
                        ? "/" + reference->path_
                        : (slash == std::string::npos ? std::string()
                                                      : base.path_.substr(0, slash + 1)) +
                              reference->path_;
                target.path_ = pathWithoutDotSegments(merged, target.hasAuthority_);
            }
        } else {
            // A network-path reference ("//h/x") keeps its own authority and takes only the base's
            // scheme.
            target.path_ = pathWithoutDotSegments(reference->path_, target.hasAuthority_);
        }
        target.scheme_ = base.scheme_;
    }
    target.text_ = target.compose(target.host_);
    return target;
}

std::optional<std::string> URL::hostToASCII(std::string_view host) {
    return idnConvert(host, true);
}

std::optional<std::string> URL::hostToUnicode(std::string_view host) {
    return idnConvert(host, false);
}

std::string URL::absoluteStringWithUnicodeHost() const {
    // IP literals are not passed to IDNA. If the conversion fails, the host is shown as written.
    const auto unicodeHost = host_.starts_with('[') ? std::nullopt : hostToUnicode(host_);
    return compose(unicodeHost.value_or(host_));
}

bool URL::isFileURL() const {
    return foldedEqual(scheme_, "file");
}

std::optional<std::string> URL::user() const {
    if (!userInfo_) return std::nullopt;
    // The user is the part before the first ':'. "u@h" has user "u" and no password, while "u:@h"
    // has an empty password.
    return stringByReplacingPercentEscapes(userInfo_->substr(0, userInfo_->find(':')));
}

std::optional<std::string> URL::password() const {
    const auto colon = userInfo_ ? userInfo_->find(':') : std::string::npos;
    if (colon == std::string::npos) return std::nullopt;
    return stringByReplacingPercentEscapes(userInfo_->substr(colon + 1));
}

std::string URL::host() const {
    if (host_.starts_with('[')) return host_.substr(1, host_.size() - 2);
    // If the escapes do not decode, the host is returned as written.
    return stringByReplacingPercentEscapes(host_).value_or(host_);
}

std::optional<int> URL::port() const {
    if (!portText_ || portText_->empty()) return std::nullopt;
    // The parse limited this to at most five digits and no more than 65535, so stoi cannot fail
    // here.
    return std::stoi(*portText_);
}

std::string URL::path() const {
    std::string decoded = stringByReplacingPercentEscapes(path_).value_or("");
    // "/a/" becomes "/a", while "/" stays as it is.
    if (decoded.size() > 1 && decoded.ends_with('/')) decoded.pop_back();
    return decoded;
}

std::string URL::lastPathComponent() const {
    return fnd::lastPathComponent(path());
}

std::string URL::pathExtension() const {
    return fnd::pathExtension(path());
}

URL URL::standardized() const {
    URL copy = *this;
    // A relative path is left as written, with its dot segments.
    if (path_.starts_with('/')) copy.path_ = pathWithoutDotSegments(path_, hasAuthority_);
    copy.text_ = copy.compose(copy.host_);
    return copy;
}

// RFC 3986, 5.3.
std::string URL::compose(std::string_view host) const {
    std::string text;
    // The pieces are joined in RFC 3986 order. The host is passed in so that
    // absoluteStringWithUnicodeHost can swap it without changing host_.
    if (!scheme_.empty()) text += scheme_ + ":";
    if (hasAuthority_) {
        text += "//";
        if (userInfo_) text += *userInfo_ + "@";
        text += host;
        // An empty port is written back as "h:" so that the text matches what was parsed.
        if (portText_) text += ":" + *portText_;
    }
    text += path_;
    if (query_) text += "?" + *query_;
    if (fragment_) text += "#" + *fragment_;
    return text;
}

}  // namespace platform::fnd
