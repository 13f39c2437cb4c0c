#pragma once
// Stands in for the platform's URL: a strict parse into components (RFC 3986; a string with a
// space, a non-ASCII byte or a broken escape is no URL), relative resolution, path
// standardisation and internationalised host names. A URL without a scheme is a relative
// reference ("docs/a.mp3"). Values are immutable; any thread may use them.

#include <optional>
#include <string>
#include <string_view>

namespace platform::fnd {

class URL {
  public:
    // nullopt unless `text` is a URI or relative reference by RFC 3986 (and not empty).
    static std::optional<URL> fromString(std::string_view text);

    // Text as a person or page writes it: a non-ASCII host becomes its ASCII (IDNA) form and
    // other non-ASCII bytes are percent-escaped, then the strict parse applies.
    static std::optional<URL> fromInternationalString(std::string_view text);

    // "file://" and the absolute form of `path` (relative to the current folder), escaped, its
    // repeated separators made one ("a//b" is "a/b", as the file system reads it). A trailing
    // "/" is kept as given; the file system is not consulted.
    static URL fileURLWithPath(std::string_view path);

    // `relative` (a strict reference) resolved against `base`, which needs a scheme.
    static std::optional<URL> resolve(const URL& base, std::string_view relative);

    // Host names between their Unicode and ASCII (IDNA, UTS #46 non-transitional) forms.
    static std::optional<std::string> hostToASCII(std::string_view host);
    static std::optional<std::string> hostToUnicode(std::string_view host);

    const std::string& absoluteString() const { return text_; }
    // The absolute string with the host in its Unicode form, for showing to a person.
    std::string absoluteStringWithUnicodeHost() const;

    const std::string& scheme() const { return scheme_; }  // as written; "" when relative
    bool isFileURL() const;
    std::optional<std::string> user() const;      // percent-decoded
    std::optional<std::string> password() const;  // percent-decoded
    std::string host() const;                     // percent-decoded, without IPv6 brackets
    std::optional<int> port() const;

    // Percent-decoded, a trailing "/" removed (except for "/" itself); "" when the escapes do
    // not decode to UTF-8.
    std::string path() const;
    const std::string& rawPath() const { return path_; }  // as written
    std::string lastPathComponent() const;                // of path()
    std::string pathExtension() const;                    // of path()

    const std::optional<std::string>& query() const { return query_; }        // as written
    const std::optional<std::string>& fragment() const { return fragment_; }  // as written

    // The same URL with "." and ".." resolved in an absolute path.
    URL standardized() const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

  private:
    URL() = default;
    std::string compose(std::string_view host) const;

    std::string scheme_;
    bool hasAuthority_ = false;
    std::optional<std::string> userInfo_;
    std::string host_;  // as written, brackets included
    std::optional<std::string> portText_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
    std::string text_;
};

}  // namespace platform::fnd
