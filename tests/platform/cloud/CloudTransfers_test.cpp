/*
 * Runs downloads and uploads through the shared file manager against a local test server, for both
 * services. Uploads are split into kPiece chunks, so small files span several pieces. Each test
 * uses the linked session, puts remote files straight into the server's storage on disk, and
 * starts an operation whose callbacks and progress fill an Outcome. It then advances virtual time
 * until the operation ends. Faults added to the server beforehand check that retries resume at the
 * right offset, and server.requests() shows each request's Range, Content-Range, method or API
 * argument. The fixture's destructor cancels whatever operations remain.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/cloud/CloudDownloadOperation.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudFileManager.h"
#include "platform/cloud/CloudUploadOperation.h"
#include "tests/support/CloudTestKit.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace svc = platform::services;
namespace fs = std::filesystem;

// 64 << 10 is 65536 bytes. It serves as the upload chunk size and sizes test files as whole pieces
// plus a few bytes.
constexpr std::int64_t kPiece = 64 << 10;

// Deterministic for a given seed: each byte is the low byte of one mt19937 output. The same seed
// gives the same bytes, so exact comparisons are repeatable.
std::string randomBytes(std::size_t count, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Reads the whole file as raw bytes, giving an empty string for a missing file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file, then writes exactly these bytes.
void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each progress triple holds the step, the bytes done so far and the expected total. ended() turns
// true on success or on any error.
struct Outcome {
    bool succeeded = false;
    std::optional<fnd::Error> error;
    std::shared_ptr<svc::CloudItemMetadata> metadata;
    std::vector<std::array<std::int64_t, 3>> progress;
    bool ended() const { return succeeded || error; }
};

class CloudTransfers : public ::testing::TestWithParam<CloudTestService> {
  protected:
    // Members are built in declaration order, so time, home and server exist when session is
    // linked and home exists for local. The chunk size is overridden on top of the server's
    // settings so every upload in these tests uses kPiece.
    CloudTransfers() {
        pointCloudServicesAt(server);
        auto settings = cloudSettingsFor(server, service());
        settings.uploadChunkSize = kPiece;
        registry().setSettings(settings);
    }
    // The loop is not run again: the cancelled operations' reports would reach handlers whose
    // test has ended; the virtual time's end drops them.
    ~CloudTransfers() override {
        for (const auto& operation : files().operations()) operation->cancel();
    }

    CloudTestService service() const { return GetParam(); }
    bool isDropbox() const { return service() == CloudTestService::Dropbox; }
    svc::CloudService& registry() {
        return svc::CloudServiceManager::sharedManager().service(cloudKindOf(service()));
    }
    static svc::CloudFileManager& files() { return svc::CloudFileManager::sharedManager(); }

    // A remote file in the account's top folder; answers its URL.
    fnd::URL remoteFile(const std::string& name, std::string_view bytes) {
        const std::string base = session->baseURL().absoluteString();
        if (isDropbox()) {
            writeFile(server.dropboxRoot() / name, bytes);
            return *fnd::URL::fromString(base + name);
        }
        return *fnd::URL::fromString(base + server.addDriveFile(name, bytes));
    }
    // Maps a URL back to the stored file on disk through its last component, which is the name for
    // Dropbox and the id for Drive.
    fs::path remotePath(const fnd::URL& url) const {
        return isDropbox() ? server.dropboxRoot() / url.lastPathComponent()
                           : server.driveFilePath(url.lastPathComponent());
    }
    // The bytes of the remote file `name` in the top folder, when there is one.
    std::optional<std::string> remoteBytes(const std::string& name) const {
        if (isDropbox()) {
            const fs::path file = server.dropboxRoot() / name;
            if (!fs::exists(file)) return std::nullopt;
            return readFile(file);
        }
        for (const auto& item : server.driveChildren("root"))
            if (item.name == name) return readFile(server.driveFilePath(item.id));
        return std::nullopt;
    }
    // Request paths that carry one upload piece or a download, used to aim faults at them.
    std::string piecePath() const {
        return isDropbox() ? "/dropbox/content/2/files/upload_session/append_v2"
                           : "/google/api/upload/drive/v3/files";
    }
    std::string downloadPath(const fnd::URL& url) const {
        return isDropbox() ? "/dropbox/content/2/files/download"
                           : "/google/api/drive/v3/files/" + url.lastPathComponent();
    }

    // Always writes to local. The callbacks hold outcome by reference, so it must outlive the
    // operation. resumes decides whether the bytes already in local are kept and only the rest
    // requested.
    std::shared_ptr<svc::CloudDownloadOperation> startDownload(const fnd::URL& remote,
                                                               Outcome& outcome,
                                                               bool resumes = false) {
        auto operation = files().downloadOperationFromURLToLocalPath(
            remote, local.string(),
            [&outcome](const std::string&, std::shared_ptr<svc::CloudItemMetadata> metadata) {
                outcome.succeeded = true;
                outcome.metadata = std::move(metadata);
            },
            [&outcome](const fnd::Error& error) { outcome.error = error; });
        operation->setDownloadProgressHandler(
            [&outcome](std::int64_t step, std::int64_t read, std::int64_t expected) {
                outcome.progress.push_back({step, read, expected});
            });
        operation->setResumesFromLocalFile(resumes);
        files().enqueueOperation(operation);
        return operation;
    }
    // Does not assert on a timeout. Callers check succeeded or error afterwards.
    Outcome download(const fnd::URL& remote, bool resumes = false) {
        Outcome outcome;
        startDownload(remote, outcome, resumes);
        time.runUntil([&] { return outcome.ended(); }, 60);
        return outcome;
    }

    // Uploads to a new file called name in the account's top folder. options is passed through to
    // the manager, as the supersede test does.
    std::shared_ptr<svc::CloudUploadOperation> startUpload(const fs::path& file,
                                                           const std::string& name,
                                                           Outcome& outcome, int options = 0) {
        auto operation = files().persistentUploadOperationFromLocalPath(
            file.string(), options,
            [&outcome](std::shared_ptr<svc::CloudItemMetadata> metadata) {
                outcome.succeeded = true;
                outcome.metadata = std::move(metadata);
            },
            [&outcome](const fnd::Error& error) { outcome.error = error; });
        operation->setUploadProgressHandler(
            [&outcome](std::int64_t step, std::int64_t written, std::int64_t expected) {
                outcome.progress.push_back({step, written, expected});
            });
        operation->setDestinationAsNewFile(name, std::nullopt, session->baseURL());
        files().enqueueOperation(operation);
        return operation;
    }
    Outcome upload(std::string_view bytes, const std::string& name) {
        writeFile(local, bytes);
        Outcome outcome;
        startUpload(local, name, outcome);
        time.runUntil([&] { return outcome.ended(); }, 60);
        return outcome;
    }

    // The last report must show size both as done and as expected.
    static void expectProgressEndsAt(const Outcome& outcome, std::int64_t size) {
        ASSERT_FALSE(outcome.progress.empty());
        EXPECT_EQ(outcome.progress.back()[1], size);
        EXPECT_EQ(outcome.progress.back()[2], size);
    }

    VirtualTime time;
    TempHome home;
    CloudTestServer server;
    std::shared_ptr<svc::CloudServiceSession> session = linkCloudAccount(server, GetParam());
    fs::path local = home.documents() / "file.bin";
};

// ---- Downloads --------------------------------------------------------------------------------

TEST_P(CloudTransfers, DownloadsStraightIntoTheLocalFile) {
    // 3 << 20 is a 3 MiB file.
    const std::string bytes = randomBytes(3 << 20);
    const auto outcome = download(remoteFile("song.mp3", bytes));
    ASSERT_TRUE(outcome.succeeded) << outcome.error->localizedDescription;
    EXPECT_EQ(readFile(local), bytes);
    expectProgressEndsAt(outcome, static_cast<std::int64_t>(bytes.size()));
    ASSERT_TRUE(outcome.metadata);
    EXPECT_EQ(outcome.metadata->size(), static_cast<std::int64_t>(bytes.size()));
}

TEST_P(CloudTransfers, ABodyCutHalfWayIsAskedForAgainFromWhereTheFileEnds) {
    const std::string bytes = randomBytes(1 << 20);
    const auto remote = remoteFile("cut.bin", bytes);
    // The server cuts the first reply half way, so the retry asks from byte 524288, half of 1 <<
    // 20.
    server.addFault(CloudFault::cutBody(downloadPath(remote)));
    const auto outcome = download(remote);
    ASSERT_TRUE(outcome.succeeded) << outcome.error->localizedDescription;
    EXPECT_EQ(readFile(local), bytes);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "");
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(bytes.size() / 2) + "-");
}

TEST_P(CloudTransfers, AResumedDownloadAsksOnlyForWhatTheFileLacks) {
    const std::string bytes = randomBytes(200000);
    const auto remote = remoteFile("part.bin", bytes);
    // Local already holds the first 150000 bytes, so the resumed request starts at 150000.
    writeFile(local, std::string_view(bytes).substr(0, 150000));
    const auto outcome = download(remote, true);
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(readFile(local), bytes);
    EXPECT_EQ(server.requests().back().range, "bytes=150000-");
    // A download started over rewrites the file from its first byte.
    writeFile(local, std::string(300000, 'x'));
    ASSERT_TRUE(download(remote).succeeded);
    EXPECT_EQ(readFile(local), bytes);
}

// A whole reply that holds less than the range asked for leaves the file short: that is a
// failure, never a finished download, and what arrived stays for the next attempt.
TEST_P(CloudTransfers, AResumedDownloadAnsweredWithAShorterRangeIsNotFinished) {
    const std::string bytes = randomBytes(200000);
    const auto remote = remoteFile("short.bin", bytes);
    writeFile(local, std::string_view(bytes).substr(0, 100000));
    // Resuming from 100000, the short reply brings the file to 150000. The second resumed download
    // then asks from 150000 and completes the file.
    server.addFault(CloudFault::shortRange(downloadPath(remote)));
    const auto outcome = download(remote, true);
    ASSERT_TRUE(outcome.ended());
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.error);
    EXPECT_NE(outcome.error->localizedDescription.find("incomplete"), std::string::npos)
        << outcome.error->localizedDescription;
    EXPECT_EQ(readFile(local), bytes.substr(0, 150000));
    ASSERT_TRUE(download(remote, true).succeeded);
    EXPECT_EQ(readFile(local), bytes);
}

TEST_P(CloudTransfers, OffsetsPastFourGibibytesStayExact) {
    // kSize is 5 GiB plus 10 bytes, which is 5368709130.
    constexpr std::int64_t kSize = (std::int64_t{5} << 30) + 10;
    const auto remote = remoteFile("huge.bin", "");
    const fs::path stored = remotePath(remote);
    // The stored file is grown sparsely to kSize - 10 bytes, then the ten digits are appended,
    // making kSize.
    fs::resize_file(stored, kSize - 10);  // sparse
    std::ofstream(stored, std::ios::binary | std::ios::app) << "0123456789";
    // The temporary ofstream creates local empty, and resize_file then grows it sparsely to kSize
    // - 4. Only the last four bytes, "6789", need downloading.
    fs::resize_file(std::ofstream(local).good() ? local : local, kSize - 4);
    Outcome outcome;
    startDownload(remote, outcome, true);
    ASSERT_TRUE(time.runUntil([&] { return outcome.ended(); }, 60));
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(server.requests().back().range, "bytes=" + std::to_string(kSize - 4) + "-");
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(local)), kSize);
    std::ifstream in(local, std::ios::binary);
    in.seekg(kSize - 4);
    std::string tail(4, '\0');
    in.read(tail.data(), 4);
    EXPECT_EQ(tail, "6789");
    // Progress counts the bytes that were already in local, so it ends at kSize.
    expectProgressEndsAt(outcome, kSize);
}

TEST_P(CloudTransfers, ExpiredTokensAndBusyServersDoNotStopADownload) {
    const std::string bytes = randomBytes(100000);
    const auto remote = remoteFile("a.bin", bytes);
    // An expired token, a 502 and three 429 replies on the download path must all be retried past.
    server.addFault(CloudFault::expiredTokens(downloadPath(remote)));
    server.addFault(CloudFault::withStatus(502, downloadPath(remote)));
    server.addFault(CloudFault::tooManyRequests(3, downloadPath(remote)));
    const auto outcome = download(remote);
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(readFile(local), bytes);
}

TEST_P(CloudTransfers, AMissingRemoteFileFailsWithTheServicesStatus) {
    // Names a file that is not on the server. Dropbox reports it as 409 and Drive as 404, and the
    // error must carry that status.
    const auto remote = *fnd::URL::fromString(session->baseURL().absoluteString() + "missing");
    const auto outcome = download(remote);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(svc::isCloudHTTPStatusError(*outcome.error, isDropbox() ? 409 : 404));
}

TEST_P(CloudTransfers, ACancelledDownloadReportsCancelledAndNothingElse) {
    const auto remote = remoteFile("a.bin", randomBytes(1 << 20));
    Outcome outcome;
    const auto operation = startDownload(remote, outcome);
    // Cancelling before any time runs must give only a cancellation error. The operation finishes
    // and leaves the manager's list.
    operation->cancel();
    time.runFor(1);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(svc::isCancelledError(*outcome.error));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_TRUE(files().operations().empty());
}

// ---- Uploads ----------------------------------------------------------------------------------

TEST_P(CloudTransfers, UploadsAFileInPiecesAsANewRemoteFile) {
    // 3 * kPiece + 5 bytes means four pieces, the last of 5 bytes. No upload session may stay open
    // on the server afterwards.
    const std::string bytes = randomBytes(3 * kPiece + 5);
    const auto outcome = upload(bytes, "up.bin");
    ASSERT_TRUE(outcome.succeeded) << outcome.error->localizedDescription;
    EXPECT_EQ(remoteBytes("up.bin"), bytes);
    ASSERT_TRUE(outcome.metadata);
    EXPECT_EQ(outcome.metadata->filename(), "up.bin");
    EXPECT_EQ(outcome.metadata->size(), static_cast<std::int64_t>(bytes.size()));
    expectProgressEndsAt(outcome, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(server.openUploadSessions(), 0);
}

TEST_P(CloudTransfers, AnEmptyFileIsUploadedToo) {
    // A zero-byte upload must create the remote file, so remoteBytes gives "" rather than nullopt.
    const auto outcome = upload("", "empty.txt");
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(remoteBytes("empty.txt"), "");
}

TEST_P(CloudTransfers, APieceCutHalfWayGoesOnFromWhatTheServiceHolds) {
    const std::string bytes = randomBytes(3 * kPiece + 5);
    server.addFault(CloudFault::cutBody(piecePath(), isDropbox() ? "POST" : "PUT"));
    const auto outcome = upload(bytes, "cut.bin");
    ASSERT_TRUE(outcome.succeeded) << outcome.error->localizedDescription;
    EXPECT_EQ(remoteBytes("cut.bin"), bytes);
    const auto requests = server.requests();
    if (isDropbox()) {
        // The piece sent again is refused with the offset the service holds; the next
        // continues there.
        const auto held = std::count_if(requests.begin(), requests.end(), [&](const auto& r) {
            return r.apiArg.find("\"offset\":" + std::to_string(kPiece + kPiece / 2)) !=
                   std::string::npos;
        });
        EXPECT_EQ(held, 1);
    } else {
        const auto probes = std::count_if(requests.begin(), requests.end(), [](const auto& r) {
            return r.contentRange.rfind("bytes */", 0) == 0;
        });
        EXPECT_EQ(probes, 1);
    }
}

TEST_P(CloudTransfers, ServerErrorsOnAPieceAreSentAgain) {
    const std::string bytes = randomBytes(2 * kPiece + 1);
    // 2 * kPiece + 1 bytes is three pieces, and 503 replies on the piece path must be retried.
    server.addFault(CloudFault::withStatus(503, piecePath(), 2));
    const auto outcome = upload(bytes, "busy.bin");
    ASSERT_TRUE(outcome.succeeded) << outcome.error->localizedDescription;
    EXPECT_EQ(remoteBytes("busy.bin"), bytes);
}

TEST_P(CloudTransfers, AFileThatShrinksUnderTheUploadFailsInsteadOfEndingShort) {
    writeFile(local, randomBytes(4 * kPiece));
    Outcome outcome;
    startUpload(local, "shrinks.bin", outcome);
    // Waits for the first progress report so the upload is under way, then shrinks the file to
    // half a piece. The upload must fail and no remote file may appear.
    ASSERT_TRUE(time.runUntil([&] { return !outcome.progress.empty(); }, 30));
    fs::resize_file(local, kPiece / 2);
    ASSERT_TRUE(time.runUntil([&] { return outcome.ended(); }, 60));
    EXPECT_TRUE(outcome.error);
    EXPECT_FALSE(remoteBytes("shrinks.bin"));
}

TEST_P(CloudTransfers, ANewUploadSupersedesAPendingOneToTheSameFile) {
    writeFile(local, randomBytes(kPiece));
    Outcome first, second;
    // Both uploads are of the same file to the same name with the supersede option. The older one
    // must end cancelled while the newer one succeeds.
    const int supersedes = svc::CloudFileManager::kUploadSupersedesPending;
    const auto older = startUpload(local, "same.bin", first, supersedes);
    startUpload(local, "same.bin", second, supersedes);
    ASSERT_TRUE(time.runUntil([&] { return first.ended() && second.ended(); }, 60));
    ASSERT_TRUE(first.error);
    EXPECT_TRUE(svc::isCancelledError(*first.error));
    EXPECT_TRUE(second.succeeded);
    EXPECT_TRUE(older->isCancelled());
}

TEST_P(CloudTransfers, AtMostAFewOperationsRunAtOnce) {
    const auto remote = remoteFile("a.bin", randomBytes(1000));
    std::vector<Outcome> outcomes(5);
    std::vector<std::shared_ptr<svc::CloudDownloadOperation>> operations;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        auto operation = files().downloadOperationFromURLToLocalPath(
            remote, (home.documents() / ("copy" + std::to_string(i))).string(),
            [&outcome = outcomes[i]](const std::string&, auto) { outcome.succeeded = true; },
            [&outcome = outcomes[i]](const fnd::Error& error) { outcome.error = error; });
        files().enqueueOperation(operation);
        operations.push_back(operation);
    }
    // Runs queued work without moving the clock, so exactly kMaxConcurrentOperations of the five
    // downloads are executing at that moment. All five must still finish later.
    time.runFor(0);
    EXPECT_EQ(std::count_if(operations.begin(), operations.end(),
                            [](const auto& o) { return o->isExecuting(); }),
              static_cast<long>(svc::CloudFileManager::kMaxConcurrentOperations));
    ASSERT_TRUE(time.runUntil(
        [&] {
            return std::all_of(outcomes.begin(), outcomes.end(),
                               [](const auto& o) { return o.succeeded; });
        },
        60));
}

// Dropbox sessions end only with their finish; a Drive session can expire.
class CloudTransfersDrive : public CloudTransfers {};

// 404 replies to the piece PUTs make the upload start a new session. The count of two POSTs is the
// first session plus one restart.
TEST_P(CloudTransfersDrive, AnUploadWhoseSessionIsGoneStartsOver) {
    const std::string bytes = randomBytes(2 * kPiece + 3);
    CloudFault gone = CloudFault::withStatus(404, piecePath());
    gone.method = "PUT";
    server.addFault(gone);
    const auto outcome = upload(bytes, "again.bin");
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(remoteBytes("again.bin"), bytes);
    const auto requests = server.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const auto& r) { return r.method == "POST"; }),
              2);
}

// A standalone test with its own time, home and server, Dropbox only. Uploading a.txt over an
// existing remote a.txt stores it as "a (1).txt" and leaves the old file unchanged.
TEST(CloudTransfersDropbox, ANameAlreadyTakenGetsAnotherInsteadOfReplacingIt) {
    VirtualTime time;
    TempHome home;
    CloudTestServer server;
    pointCloudServicesAt(server);
    const auto session = linkCloudAccount(server, CloudTestService::Dropbox);
    writeFile(server.dropboxRoot() / "a.txt", "old");
    writeFile(home.documents() / "a.txt", "new");
    std::shared_ptr<svc::CloudItemMetadata> stored;
    auto operation = svc::CloudFileManager::sharedManager().persistentUploadOperationFromLocalPath(
        (home.documents() / "a.txt").string(), 0, [&](auto metadata) { stored = metadata; },
        [](const fnd::Error&) {});
    operation->setDestinationAsNewFile("a.txt", std::nullopt, session->baseURL());
    svc::CloudFileManager::sharedManager().enqueueOperation(operation);
    ASSERT_TRUE(time.runUntil([&] { return stored != nullptr; }, 30));
    EXPECT_EQ(stored->filename(), "a (1).txt");
    EXPECT_EQ(readFile(server.dropboxRoot() / "a.txt"), "old");
    EXPECT_EQ(readFile(server.dropboxRoot() / "a (1).txt"), "new");
}

// The Drive-only fixture runs once, with gtest's default instance name.
INSTANTIATE_TEST_SUITE_P(Drive, CloudTransfersDrive, ::testing::Values(CloudTestService::Drive));
INSTANTIATE_TEST_SUITE_P(BothServices, CloudTransfers,
                         ::testing::Values(CloudTestService::Dropbox, CloudTestService::Drive),
                         cloudTestServiceName);

}  // namespace
}  // namespace corvanella::test
