// Replies of the cloud services from outside (status, header fields, body) read by both
// services' parsers, and a run of them driving each resumable upload: every listed or reported
// item is one safe level below its folder with a size never negative; an upload's offsets and
// pieces never leave the file; a retry pause never negative nor beyond the longest honoured.
// Input: "size\n" then replies separated by NUL, each "status\nName: value\n...\n\nbody".

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "FuzzInput.h"
#include "platform/cloud/CloudRetry.h"
#include "platform/cloud/CloudServiceAPI.h"
#include "platform/cloud/CloudURLs.h"
#include "platform/foundation/CurlError.h"

namespace svc = platform::services;
namespace fnd = platform::fnd;

namespace {

// Cap on the NUL-separated pieces taken from the input; fuzz::pieces pads its result with empty
// views up to this count, so at most twelve replies are built.
constexpr std::size_t kMostReplies = 12;

// Builds a reply from "status\nName: value\n...\n\nbody". The first line's decimal is the status,
// or 0 when it does not parse; header lines follow up to the first empty line, and the rest is the
// body. For example, "404\nA: b\n\nxy" gives status 404, one field A with value "b", and body
// "xy".
svc::CloudHTTPResponse replyFrom(std::string_view text) {
    svc::CloudHTTPResponse reply;
    // Returns the text up to the next newline and drops it together with that newline; with no
    // newline left, it consumes all the rest.
    auto line = [&text] {
        const auto end = text.find('\n');
        const std::string_view first = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        return first;
    };
    reply.statusCode = svc::parseDecimalCount(line()).value_or(0);
    while (!text.empty()) {
        const std::string_view field = line();
        // An empty line ends the fields; text that runs out before a blank line leaves the body
        // empty.
        if (field.empty()) break;
        const auto colon = field.find(':');
        // A line without a colon is skipped and does not end the fields.
        if (colon == std::string_view::npos) continue;
        // The value is everything after the first colon with leading spaces removed; trailing
        // spaces stay.
        std::string_view value = field.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        reply.headers.emplace_back(std::string(field.substr(0, colon)), std::string(value));
    }
    // A status of 0 marks a reply that the upload run treats as a timed-out transfer.
    reply.body = std::string(text);
    return reply;
}

// The item must be addressed one safe level below `folder`.
void checkItem(const svc::CloudItemMetadata* item, const fnd::URL& folder, bool nameIsLevel) {
    // Null means the parser produced no item; only produced items are checked.
    if (!item) return;
    const auto levels = svc::remotePathComponents(item->url());
    const auto folderLevels = svc::remotePathComponents(folder);
    // The item's path must split into exactly one component more than the folder's path, and so
    // must the folder's; a path that cannot be split aborts.
    if (!levels || !folderLevels || levels->size() != folderLevels->size() + 1) std::abort();
    if (!std::equal(folderLevels->begin(), folderLevels->end(), levels->begin())) std::abort();
    if (!svc::isSafeRemoteName(levels->back())) std::abort();
    // The shown filename must itself pass as a safe level only for services whose names are
    // levels.
    if (nameIsLevel && !svc::isSafeRemoteName(item->filename())) std::abort();
    // A folder must report size zero.
    if (item->size() < 0 || (item->isDirectory() && item->size() != 0)) std::abort();
}

// Every reply goes through every parser of the service, whatever its status. Only crashes and the
// checks here count; the error, account and token results are discarded.
void readReply(const svc::CloudServiceAPI& api, const svc::CloudHTTPResponse& reply,
               const fnd::URL& folder, const fnd::URL& file, bool nameIsLevel) {
    if (const auto page = api.parseListPage(folder, reply))
        for (const auto& item : page->items) checkItem(item.get(), folder, nameIsLevel);
    checkItem(api.parseCreatedFolder(folder, reply).get(), folder, nameIsLevel);
    if (const auto item = api.downloadedMetadata(file, reply); item && item->size() < 0)
        std::abort();
    // -1 passes; any total below it aborts.
    if (svc::CloudServiceAPI::downloadTotalSize(reply) < -1) std::abort();
    api.errorForResponse(reply);
    api.parseAccount(reply);
    api.parseTokens(reply);
    // Attempts run one past kCloudMaxRetries, so a delay is also asked for beyond the allowed
    // count; any delay given must lie within 0 and kCloudLongestRetryAfter.
    for (int retry = 1; retry <= svc::kCloudMaxRetries + 1; ++retry)
        if (const auto delay = svc::cloudRetryDelay(&reply, nullptr, retry);
            delay && (*delay < 0 || *delay > svc::kCloudLongestRetryAfter))
            std::abort();
}

void upload(const svc::CloudServiceAPI& api, std::int64_t size, const fnd::URL& folder,
            bool nameIsLevel, const std::vector<svc::CloudHTTPResponse>& replies) {
    // makeUpload must return a protocol for any size read from the input, including 0.
    auto protocol = api.makeUpload("/nonexistent/upload", size, "upload.bin", folder);
    if (!protocol) std::abort();
    for (const auto& reply : replies) {
        const auto step = protocol->nextStep();
        // A slice must lie inside the file. With size 2500, a slice at offset 2000 with length 600
        // aborts because it ends at 2600.
        if (const auto& slice = step.request.bodyFromFile;
            slice &&
            (slice->offset < 0 || slice->length < 0 || slice->offset + slice->length > size))
            std::abort();
        // A reply whose status line did not parse is fed as a timeout failure instead of a
        // response.
        const auto outcome =
            reply.statusCode == 0
                ? protocol->handleFailure(fnd::urlErrorWithCode(fnd::Error::kURLErrorTimedOut))
                : protocol->handleResponse(reply);
        const std::int64_t held = protocol->confirmedOffset();
        if (held < 0 || held > size || outcome.delay < 0) std::abort();
        if (outcome.kind == svc::CloudUploadProtocol::Outcome::Kind::Done) {
            checkItem(outcome.metadata.get(), folder, nameIsLevel);
            // checkItem returns early on null, so a Done outcome without metadata is caught here.
            if (!outcome.metadata) std::abort();
        }
        // Any outcome other than Continue ends the run; the remaining replies are left unused.
        if (outcome.kind != svc::CloudUploadProtocol::Outcome::Kind::Continue) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::text(data, size);
    const auto newline = input.find('\n');
    // A first line such as "2500" gives a 2500-byte file; an unreadable line gives 0, and with no
    // newline the whole input is taken as that line.
    const auto fileSize = svc::parseDecimalCount(input.substr(0, newline)).value_or(0);
    input.remove_prefix(newline == std::string_view::npos ? input.size() : newline + 1);
    std::vector<svc::CloudHTTPResponse> replies;
    for (const auto piece : fuzz::pieces(input, kMostReplies))
        if (!piece.empty() || replies.empty()) replies.push_back(replyFrom(piece));

    struct Service {
        svc::CloudServiceKind kind;
        const char* folder;
        const char* file;
        bool nameIsLevel;  // Drive addresses items by id; its names are only shown
    };
    static const Service services[] = {
        {svc::CloudServiceKind::Dropbox, "dropbox://acct/Some%20Folder/", "dropbox://acct/a/b.txt",
         true},
        {svc::CloudServiceKind::GoogleDrive, "gdrive://acct/f1/", "gdrive://acct/f1/id2", false}};
    for (const Service& service : services) {
        auto settings = svc::CloudServiceSettings::defaultsFor(service.kind);
        // A chunk size of 1000 lets sizes of a few thousand bytes span several chunks.
        settings.uploadChunkSize = 1000;
        const auto api = svc::makeCloudServiceAPI(service.kind, settings);
        const auto folder = fnd::URL::fromString(service.folder);
        const auto file = fnd::URL::fromString(service.file);
        // The URLs are constants; if either fails to parse, the run aborts before any reply is
        // read.
        if (!folder || !file) std::abort();
        for (const auto& reply : replies)
            readReply(*api, reply, *folder, *file, service.nameIsLevel);
        // The same replies serve both as single replies and as the upload's sequence of answers.
        upload(*api, fileSize, *folder, service.nameIsLevel, replies);
    }
    return 0;
}
