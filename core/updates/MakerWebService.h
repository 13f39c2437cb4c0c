#pragma once
// The envelope of the maker's web service, shared by the update check and the passcode
// recovery: one blocking HTTP POST (60 s idle timeout, a reply of at most 1 MiB within 120 s,
// no header of the application's own) whose body is the form field "xml_data" holding an
// "XMLRequest" document, one element per field in the order given; the reply is an
// "XMLResponse" document read into nested dictionaries.
//
// Values are untrusted text: each is XML-escaped inside its element, and the whole document is
// percent-encoded as the form field's value, so no value can change the document or the form.
// The document travels as ISO Latin-1; a value that Latin-1 cannot hold leaves the request
// without a body.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/URLRequest.h"
#include "platform/foundation/Value.h"

namespace corvanella {

class MakerWebService {
  public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kUpdateCenterPath = "services/updatecenter/main.php";
    static constexpr const char* kRecoverPath = "services/recover/main.php";
    static constexpr double kTimeout = 60.0;
    // A reply is a few lines of XML: a longer one is refused, and a server that trickles its
    // reply cannot hold the worker beyond the deadline.
    static constexpr std::int64_t kLongestReply = 1 << 20;
    static constexpr double kDeadline = 120.0;

    // Puts the reply limits above on a request to the service.
    static void limitReply(platform::fnd::URLRequest& request);

    // "\n<XMLRequest>\n<name>value</name>...</XMLRequest>" with the values escaped.
    static std::string requestDocument(const Fields& fields);
    // "xml_data=" and the document in Latin-1, percent-encoded; empty when a value is not
    // Latin-1.
    static std::string requestBody(const Fields& fields);

    // The request for `path` of the maker's site; none when no site is configured. Built where
    // the configuration is read (the main thread), so that a worker needs nothing but the request.
    static std::optional<platform::fnd::URLRequest> request(std::string_view path,
                                                            const Fields& fields);
    // Worker: sends the request and reads the reply; none when nothing came back or the reply is
    // no XML document.
    static std::optional<platform::fnd::Value::Dictionary> send(
        const platform::fnd::URLRequest& request);

    // The "XMLResponse" element of a reply; a null value when absent.
    static const platform::fnd::Value& response(const platform::fnd::Value::Dictionary& reply);
    // The text of the response's element `name`, trimmed of white space and newlines; "" when
    // absent.
    static std::string responseField(const platform::fnd::Value& response, std::string_view name);
    // A reply's bytes as UTF-8 text, trimmed of spaces and tabs at both ends.
    static std::string replyText(const platform::fnd::Value::Data& bytes);
    // Text trimmed of spaces, tabs, newlines and other white space.
    static std::string trimmed(std::string_view text);
};

}  // namespace corvanella
