#include "platform/net/DAVConnection.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/net/HTTPServer.h"
#include "tests/platform/net/HttpTestClient.h"
#include "tests/platform/net/ServerTemporary.h"
#include "tests/support/TempHome.h"

namespace platform::net {
namespace {

using corvanella::test::HttpOptions;
using corvanella::test::httpRequest;
using corvanella::test::markAsServerTemporary;
using corvanella::test::RawConnection;
using corvanella::test::TempHome;
using corvanella::test::waitFor;
namespace fs = std::filesystem;

// Looks only at the folder's direct entries. A name with the prefix counts whether or not the
// server made it, so this is only meaningful where no such name was planted.
bool hasUploadLeftovers(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".upload-")) return true;
    return false;
}

// Whether `xml` reads without a single error, namespace errors included.
bool isWellFormedWithNamespaces(const std::string& xml) {
    // The context is kept apart from the document because wellFormed and nsWellFormed are fields
    // on the parser context. A missing document, or either flag being false, gives false.
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(),
                                                                               &xmlFreeParserCtxt);
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlCtxtReadMemory(context.get(), xml.data(), int(xml.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    // XML_PARSE_NONET keeps the parser off the network, and the NOERROR and NOWARNING options
    // silence libxml2's output.
    return document && context->wellFormed && context->nsWellFormed;
}

class DAVConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // a.txt holds 3 bytes and sub/inner.txt is a grandchild of the root. outside.txt lies in
        // the home but outside Documents, so the tests can check that nothing beyond the root is
        // reachable.
        home_.writeFile("Documents/a.txt", "abc");
        home_.writeFile("Documents/sub/inner.txt", "x");
        home_.writeFile("outside.txt", "secret");
        server_.setInterface("127.0.0.1");
        server_.setDocumentRoot(home_.documents().string());
        server_.setConnectionClass(HTTPServer::connectionClass<DAVConnection>());
        // A failed start aborts the test, and base_ is built only from the port the running server
        // reports.
        ASSERT_TRUE(server_.start());
        base_ = "http://127.0.0.1:" + std::to_string(server_.listeningPort());
    }

    TempHome home_;
    HTTPServer server_;
    std::string base_;
};

// Depth 1 lists the root and its direct children but no grandchild. The content length of 3 is
// a.txt's "abc".
TEST_F(DAVConnectionTest, PropfindListsDepthZeroAndOne) {
    auto reply = httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: 1"}});
    EXPECT_EQ(reply.status, 207);
    EXPECT_NE(reply.body.find("<D:href>/</D:href>"), std::string::npos);
    EXPECT_NE(reply.body.find("<D:href>/a.txt</D:href>"), std::string::npos);
    EXPECT_NE(reply.body.find("<D:href>/sub/</D:href>"), std::string::npos);
    EXPECT_NE(reply.body.find("<D:getcontentlength>3</D:getcontentlength>"), std::string::npos);
    EXPECT_EQ(reply.body.find("inner.txt"), std::string::npos);

    // A Depth 0 request on a folder named without its closing slash. The property in urn:y must
    // come back in its own propstat with a 404 status, under a prefix declared on the element
    // itself.
    reply = httpRequest(base_ + "/sub", {.method = "PROPFIND",
                                         .headers = {"Depth: 0"},
                                         .body = "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\">"
                                                 "<prop><resourcetype/><x xmlns=\"urn:y\"/></prop>"
                                                 "</propfind>"});
    EXPECT_EQ(reply.status, 207);
    EXPECT_NE(reply.body.find("<D:resourcetype><D:collection/></D:resourcetype>"),
              std::string::npos);
    EXPECT_NE(reply.body.find("<R:x xmlns:R=\"urn:y\"/></D:prop><D:status>HTTP/1.1 404"),
              std::string::npos);
    EXPECT_EQ(reply.body.find("inner.txt"), std::string::npos);
}

// Inside a document whose only namespace is prefixed, <z/> is in no namespace. The reply must
// declare xmlns="" on it, because otherwise it would inherit whatever default namespace surrounds
// it.
TEST_F(DAVConnectionTest, APropertyInNoNamespaceIsAnsweredInNoNamespace) {
    const auto reply = httpRequest(base_ + "/a.txt",
                                   {.method = "PROPFIND",
                                    .headers = {"Depth: 0"},
                                    .body = "<?xml version=\"1.0\"?><D:propfind xmlns:D=\"DAV:\">"
                                            "<D:prop><z/><y xmlns=\"urn:y\"/></D:prop>"
                                            "</D:propfind>"});
    EXPECT_EQ(reply.status, 207);
    EXPECT_NE(reply.body.find("<D:prop><z xmlns=\"\"/><R:y xmlns:R=\"urn:y\"/></D:prop>"
                              "<D:status>HTTP/1.1 404"),
              std::string::npos)
        << reply.body;
    EXPECT_TRUE(isWellFormedWithNamespaces(reply.body)) << reply.body;
}

// Infinite depth and a missing Depth header both ask for the whole tree. Both are refused with 403
// and the propfind-finite-depth element, for the root and for a subfolder, and no grandchild is
// listed.
TEST_F(DAVConnectionTest, PropfindRefusesEndlessDepthAndBadBodies) {
    // A request without Depth asks for the whole tree.
    for (const std::vector<std::string>& headers :
         {std::vector<std::string>{"Depth: infinity"}, std::vector<std::string>{}}) {
        for (const char* target : {"/", "/sub/"}) {
            SCOPED_TRACE(std::string(target) + (headers.empty() ? " without Depth" : " infinity"));
            const auto reply =
                httpRequest(base_ + target, {.method = "PROPFIND", .headers = headers});
            EXPECT_EQ(reply.status, 403);
            EXPECT_NE(reply.body.find("<D:propfind-finite-depth/>"), std::string::npos)
                << reply.body;
            EXPECT_EQ(reply.body.find("inner.txt"), std::string::npos);
        }
    }
    // A body cut off mid-tag is a 400.
    EXPECT_EQ(
        httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: 1"}, .body = "<a"})
            .status,
        400);
    // Even a harmless internal entity declaration makes the body a 400. A missing resource gives
    // 404.
    const std::string withEntities =
        "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY e \"x\">]>"
        "<propfind xmlns=\"DAV:\"><allprop/></propfind>";
    EXPECT_EQ(httpRequest(base_ + "/",
                          {.method = "PROPFIND", .headers = {"Depth: 0"}, .body = withEntities})
                  .status,
              400);
    EXPECT_EQ(httpRequest(base_ + "/none", {.method = "PROPFIND", .headers = {"Depth: 0"}}).status,
              404);
}

// The names outside the root are written as a literal "..", as an escaped "%2e%2e", and as an
// escaped slash inside "..%2f". A COPY destination is also tried outside the root.
TEST_F(DAVConnectionTest, NothingOutsideTheRootAndNeverTheRootItself) {
    EXPECT_EQ(httpRequest(base_ + "/../outside.txt", {.pathAsIs = true}).status, 403);
    EXPECT_EQ(httpRequest(base_ + "/%2e%2e/outside.txt").status, 403);
    EXPECT_EQ(httpRequest(base_ + "/sub/..%2f..%2foutside.txt").status, 403);
    EXPECT_EQ(
        httpRequest(base_ + "/a.txt",
                    {.method = "COPY", .headers = {"Destination: " + base_ + "/%2e%2e/stolen.txt"}})
            .status,
        403);
    EXPECT_FALSE(fs::exists(home_.path() / "stolen.txt"));
    // Deleting or moving the root, moving onto the root, and copying a folder into itself are all
    // refused.
    EXPECT_EQ(httpRequest(base_ + "/", {.method = "DELETE"}).status, 403);
    EXPECT_EQ(
        httpRequest(base_ + "/", {.method = "MOVE", .headers = {"Destination: /moved"}}).status,
        403);
    EXPECT_EQ(
        httpRequest(base_ + "/a.txt", {.method = "MOVE", .headers = {"Destination: /"}}).status,
        403);
    EXPECT_EQ(
        httpRequest(base_ + "/sub", {.method = "COPY", .headers = {"Destination: /sub/deeper"}})
            .status,
        403);
    // A plain PUT inside the root still creates its file with 201, so the refusals above are about
    // the paths and not about PUT.
    EXPECT_EQ(
        httpRequest(base_ + "/x.txt", {.method = "PUT", .body = "x", .pathAsIs = false}).status,
        201);
    EXPECT_EQ(
        httpRequest(base_ + "/../x.txt", {.method = "PUT", .body = "x", .pathAsIs = true}).status,
        403);
    // Nothing was written beside Documents, and both original files are still there.
    EXPECT_FALSE(fs::exists(home_.path() / "x.txt"));
    EXPECT_TRUE(fs::exists(home_.documents() / "a.txt"));
    EXPECT_TRUE(fs::exists(home_.documents() / "sub" / "inner.txt"));
}

TEST_F(DAVConnectionTest, InterruptedPutLeavesTheOldFileAndNoPartialOne) {
    // An optional holds the connection so that reset() can close the socket halfway through the
    // body.
    std::optional<RawConnection> connection(std::in_place, server_.listeningPort());
    // The PUT declares 1,000,000 bytes but sends only 5000, so the upload stays incomplete.
    ASSERT_TRUE(connection->send(
        "PUT /a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n" +
        std::string(5000, 'p')));
    // An ".upload-" entry appearing shows the body is being written beside the target, not into
    // it.
    ASSERT_TRUE(waitFor([&] { return hasUploadLeftovers(home_.documents()); }));
    connection.reset();  // cut off halfway
    // Once the connection drops, the temporary must go away and a.txt must still hold "abc".
    EXPECT_TRUE(waitFor([&] { return !hasUploadLeftovers(home_.documents()); }));
    EXPECT_EQ(TempHome::readFile(home_.documents() / "a.txt"), "abc");
}

// A LOCK on a name that does not exist creates an empty file and answers 201 with an
// opaquelocktoken. UNLOCK with that token answers 204.
TEST_F(DAVConnectionTest, LockOfAnUnmappedNameMakesAnEmptyFileAndUnlocks) {
    const auto lock = httpRequest(
        base_ + "/new.txt",
        {.method = "LOCK",
         .body = "<?xml version=\"1.0\"?><lockinfo xmlns=\"DAV:\"><lockscope><exclusive/>"
                 "</lockscope><locktype><write/></locktype></lockinfo>"});
    EXPECT_EQ(lock.status, 201);
    ASSERT_TRUE(lock.header("Lock-Token"));
    EXPECT_TRUE(lock.header("Lock-Token")->starts_with("<opaquelocktoken:"));
    EXPECT_EQ(fs::file_size(home_.documents() / "new.txt"), 0u);
    EXPECT_EQ(
        httpRequest(base_ + "/new.txt",
                    {.method = "UNLOCK", .headers = {"Lock-Token: " + *lock.header("Lock-Token")}})
            .status,
        204);
}

TEST_F(DAVConnectionTest, CopyOrMoveOntoAnAncestorLosesNothing) {
    home_.writeFile("Documents/sub/deep/keep.txt", "keep");
    for (const char* method : {"COPY", "MOVE"}) {
        for (const char* destination : {"/sub", "/sub/deep/keep.txt/..", "/sub/"}) {
            SCOPED_TRACE(std::string(method) + " " + destination);
            EXPECT_EQ(httpRequest(
                          base_ + "/sub/deep",
                          {.method = method,
                           .headers = {std::string("Destination: ") + destination, "Overwrite: T"}})
                          .status,
                      403);
        }
    }
    EXPECT_EQ(TempHome::readFile(home_.documents() / "sub" / "deep" / "keep.txt"), "keep");
    EXPECT_EQ(TempHome::readFile(home_.documents() / "sub" / "inner.txt"), "x");
}

// A path ending in "/" (or "/.", or an escaped "/") names a folder: nothing writes a file there,
// and the file of that name is neither reached nor changed through it.
TEST_F(DAVConnectionTest, AFolderAddressNeverBecomesOrReplacesAFile) {
    // The targets cover a closing slash, a closing "/.", an escaped slash, a doubled slash, and
    // files addressed as folders. Each must refuse PUT with 409 and LOCK, COPY-onto and MOVE-onto
    // with some 4xx status.
    const std::string lockBody =
        "<?xml version=\"1.0\"?><lockinfo xmlns=\"DAV:\"><lockscope><exclusive/></lockscope>"
        "<locktype><write/></locktype></lockinfo>";
    for (const char* target : {"/sub/new/", "/sub/new/.", "/sub/new%2F", "/sub/new//", "/new/",
                               "/a.txt/", "/sub/inner.txt/", "/sub/inner.txt/."}) {
        SCOPED_TRACE(target);
        const HttpOptions put{.method = "PUT", .body = "written", .pathAsIs = true};
        EXPECT_EQ(httpRequest(base_ + target, put).status, 409);
        const HttpOptions lock{.method = "LOCK", .body = lockBody, .pathAsIs = true};
        EXPECT_GE(httpRequest(base_ + target, lock).status, 400);
        for (const char* method : {"COPY", "MOVE"})
            EXPECT_GE(
                httpRequest(base_ + "/a.txt",
                            {.method = method, .headers = {std::string("Destination: ") + target}})
                    .status,
                400)
                << method;
    }
    // An existing folder is replaced by a file only when the client asks to overwrite.
    EXPECT_EQ(httpRequest(base_ + "/a.txt",
                          {.method = "MOVE", .headers = {"Destination: /sub/", "Overwrite: F"}})
                  .status,
              412);
    // A file addressed with a closing slash is not found, whatever the method.
    for (const char* method : {"GET", "DELETE", "PROPPATCH"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(httpRequest(base_ + "/a.txt/", {.method = method}).status, 404);
    }
    EXPECT_EQ(httpRequest(base_ + "/a.txt/", {.method = "MOVE", .headers = {"Destination: /b.txt"}})
                  .status,
              404);
    // None of the refused requests above created a file or folder or changed one. None left a
    // temporary in the root or in sub.
    EXPECT_FALSE(fs::exists(home_.documents() / "new"));
    EXPECT_FALSE(fs::exists(home_.documents() / "sub" / "new"));
    EXPECT_FALSE(fs::exists(home_.documents() / "b.txt"));
    EXPECT_EQ(TempHome::readFile(home_.documents() / "a.txt"), "abc");
    EXPECT_EQ(TempHome::readFile(home_.documents() / "sub" / "inner.txt"), "x");
    EXPECT_TRUE(fs::is_directory(home_.documents() / "sub"));
    EXPECT_FALSE(hasUploadLeftovers(home_.documents()));
    EXPECT_FALSE(hasUploadLeftovers(home_.documents() / "sub"));

    // Folders are made and moved at such addresses, with or without the closing "/".
    EXPECT_EQ(httpRequest(base_ + "/sub/new/", {.method = "MKCOL"}).status, 201);
    EXPECT_EQ(httpRequest(base_ + "/made", {.method = "MKCOL"}).status, 201);
    EXPECT_EQ(httpRequest(base_ + "/sub/new/f.txt", {.method = "PUT", .body = "f"}).status, 201);
    EXPECT_EQ(
        httpRequest(base_ + "/sub/new/", {.method = "COPY", .headers = {"Destination: /copy/"}})
            .status,
        201);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "copy" / "f.txt"), "f");
    EXPECT_TRUE(fs::is_directory(home_.documents() / "made"));
    EXPECT_EQ(httpRequest(base_ + "/sub/new/", {.method = "DELETE"}).status, 204);
}

// A destination with another host or another scheme is 502. The same server's full URL works with
// 201 and copies the content.
TEST_F(DAVConnectionTest, ADestinationOnAnotherServerIsRefused) {
    for (const char* destination : {"http://elsewhere.example/b.txt", "ftp://127.0.0.1/b.txt"}) {
        SCOPED_TRACE(destination);
        EXPECT_EQ(
            httpRequest(base_ + "/a.txt",
                        {.method = "COPY", .headers = {std::string("Destination: ") + destination}})
                .status,
            502);
    }
    EXPECT_FALSE(fs::exists(home_.documents() / "b.txt"));
    EXPECT_EQ(httpRequest(base_ + "/a.txt",
                          {.method = "COPY", .headers = {"Destination: " + base_ + "/b.txt"}})
                  .status,
              201);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "b.txt"), "abc");
}

// The token comes back enclosed in angle brackets, which is why "(" + token + ")" forms a valid If
// list.
TEST_F(DAVConnectionTest, LocksAreEnforcedUntilTheirTokenIsSubmitted) {
    const auto lock = httpRequest(
        base_ + "/a.txt",
        {.method = "LOCK",
         .body = "<?xml version=\"1.0\"?><lockinfo xmlns=\"DAV:\"><lockscope><exclusive/>"
                 "</lockscope><locktype><write/></locktype><owner>me</owner></lockinfo>"});
    ASSERT_EQ(lock.status, 200);
    const std::string token = lock.header("Lock-Token").value_or("");
    ASSERT_FALSE(token.empty());
    // While the exclusive lock is held, deleting, writing, moving onto a.txt and a shared lock on
    // it are all 423. A.txt keeps its content.
    EXPECT_EQ(httpRequest(base_ + "/a.txt", {.method = "DELETE"}).status, 423);
    EXPECT_EQ(httpRequest(base_ + "/a.txt", {.method = "PUT", .body = "changed"}).status, 423);
    EXPECT_EQ(httpRequest(base_ + "/sub/inner.txt",
                          {.method = "MOVE", .headers = {"Destination: /a.txt"}})
                  .status,
              423);
    EXPECT_EQ(httpRequest(base_ + "/a.txt", {.method = "LOCK",
                                             .body = "<?xml version=\"1.0\"?><lockinfo "
                                                     "xmlns=\"DAV:\"><lockscope><shared/>"
                                                     "</lockscope><locktype><write/></locktype>"
                                                     "</lockinfo>"})
                  .status,
              423);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "a.txt"), "abc");
    // An If header with a token that matches no lock is still 423. Only the lock's own token lets
    // the PUT through, with 204 since the file existed.
    EXPECT_EQ(
        httpRequest(base_ + "/a.txt",
                    {.method = "PUT", .headers = {"If: (<opaquelocktoken:nothing>)"}, .body = "x"})
            .status,
        423);
    EXPECT_EQ(httpRequest(base_ + "/a.txt",
                          {.method = "PUT", .headers = {"If: (" + token + ")"}, .body = "mine"})
                  .status,
              204);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "a.txt"), "mine");
    const auto discovery = httpRequest(
        base_ + "/a.txt",
        {.method = "PROPFIND",
         .headers = {"Depth: 0"},
         .body = "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop><lockdiscovery/></prop>"
                 "</propfind>"});
    // substr strips the angle brackets, so the bare token is found wherever lockdiscovery writes
    // it. The owner is echoed back in the DAV namespace.
    EXPECT_NE(discovery.body.find(token.substr(1, token.size() - 2)), std::string::npos);
    EXPECT_NE(discovery.body.find("<owner xmlns=\"DAV:\">me</owner>"), std::string::npos)
        << discovery.body;
    // After UNLOCK, the DELETE that was refused before succeeds.
    EXPECT_EQ(
        httpRequest(base_ + "/a.txt", {.method = "UNLOCK", .headers = {"Lock-Token: " + token}})
            .status,
        204);
    EXPECT_EQ(httpRequest(base_ + "/a.txt", {.method = "DELETE"}).status, 204);
}

// A depth-0 lock on a folder guards what it holds: no member comes or goes without its token,
// which the client submits tagged with the folder.
TEST_F(DAVConnectionTest, AFolderLockGuardsItsMembership) {
    // gone.txt gives the DELETE case a member to remove.
    home_.writeFile("Documents/sub/gone.txt", "g");
    const auto lock = httpRequest(
        base_ + "/sub/",
        {.method = "LOCK",
         .headers = {"Depth: 0"},
         .body = "<?xml version=\"1.0\"?><lockinfo xmlns=\"DAV:\"><lockscope><exclusive/>"
                 "</lockscope><locktype><write/></locktype></lockinfo>"});
    // A depth-0 lock on a folder: the changes below add members to it, remove members from it or
    // copy into it.
    ASSERT_EQ(lock.status, 200);
    const std::string token = lock.header("Lock-Token").value_or("");
    ASSERT_FALSE(token.empty());
    struct Change {
        const char* method;
        const char* target;
        const char* destination;
        // The status each change gets once the token is submitted.
        int status;  // with the token
    };
    const Change changes[] = {
        {"PUT", "/sub/new.txt", nullptr, 201},     {"MKCOL", "/sub/made", nullptr, 201},
        {"COPY", "/a.txt", "/sub/copy.txt", 201},  {"MOVE", "/sub/inner.txt", "/moved.txt", 201},
        {"DELETE", "/sub/gone.txt", nullptr, 204},
    };
    // Destination is added only for COPY and MOVE, and only PUT gets a body. headers is taken by
    // value, so each call extends its own copy.
    const auto send = [&](const Change& change, std::vector<std::string> headers) {
        if (change.destination)
            headers.push_back(std::string("Destination: ") + change.destination);
        const bool put = std::string_view(change.method) == "PUT";
        return httpRequest(base_ + change.target,
                           {.method = change.method,
                            .headers = headers,
                            .body = put ? std::optional<std::string>("x") : std::nullopt})
            .status;
    };
    // Without the token, every change is 423.
    for (const auto& change : changes) {
        SCOPED_TRACE(std::string(change.method) + " " + change.target + " without the token");
        EXPECT_EQ(send(change, {}), 423);
    }
    EXPECT_EQ(TempHome::readFile(home_.documents() / "sub" / "inner.txt"), "x");
    // The folder still holds exactly inner.txt and gone.txt, and nothing was moved out.
    EXPECT_EQ(std::distance(fs::directory_iterator(home_.documents() / "sub"), {}), 2);
    EXPECT_FALSE(fs::exists(home_.documents() / "moved.txt"));

    // A tagged If list names the folder's URL, so the token is matched against the folder's lock
    // even when the request targets a member or another resource.
    const std::string submitted = "If: <" + base_ + "/sub/> (" + token + ")";
    for (const auto& change : changes) {
        SCOPED_TRACE(std::string(change.method) + " " + change.target + " with the token");
        EXPECT_EQ(send(change, {submitted}), change.status);
    }
    // With the token, each change took effect.
    EXPECT_TRUE(fs::is_directory(home_.documents() / "sub" / "made"));
    EXPECT_EQ(TempHome::readFile(home_.documents() / "sub" / "copy.txt"), "abc");
    EXPECT_EQ(TempHome::readFile(home_.documents() / "moved.txt"), "x");
    EXPECT_EQ(TempHome::readFile(home_.documents() / "sub" / "new.txt"), "x");
    EXPECT_FALSE(fs::exists(home_.documents() / "sub" / "gone.txt"));
}

// An empty owner leaves out the owner element entirely.
std::string lockBody(const char* scope, const std::string& owner = "") {
    return "<?xml version=\"1.0\"?><lockinfo xmlns=\"DAV:\"><lockscope><" + std::string(scope) +
           "/></lockscope><locktype><write/></locktype>" +
           (owner.empty() ? "" : "<owner>" + owner + "</owner>") + "</lockinfo>";
}

// The names created, moved in or removed in `folder` while `during` runs.
std::vector<std::string> namesTouchedDuring(const fs::path& folder,
                                            const std::function<void()>& during) {
    // The non-blocking descriptor makes read return -1 once the queue is empty instead of waiting.
    // The watch is added before during() runs, so every event the request causes is queued.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM);
    during();
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    // Events vary in length: a header followed by len bytes of name, padding included. Each step
    // therefore advances by sizeof(inotify_event) + len. Events without a name are skipped.
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) names.emplace_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    return names;
}

// The first LOCK creates x.txt with 201. Removing the file then leaves a lock held on a name that
// does not exist.
TEST_F(DAVConnectionTest, ARefusedLockNeverCreatesOrRemovesAnything) {
    // Another client holds the name; the file it locked was then removed on the device.
    const auto held =
        httpRequest(base_ + "/x.txt", {.method = "LOCK", .body = lockBody("exclusive")});
    ASSERT_EQ(held.status, 201);
    fs::remove(home_.documents() / "x.txt");
    long status = 0;
    // The held token is presented, so only the conflict of two exclusive locks refuses the
    // request. The 423 must come without creating a file or removing anything in the folder.
    const auto touched = namesTouchedDuring(home_.documents(), [&] {
        // Its token is presented, so only the lock itself conflicts.
        status =
            httpRequest(base_ + "/x.txt", {.method = "LOCK",
                                           .headers = {"If: (" + *held.header("Lock-Token") + ")"},
                                           .body = lockBody("exclusive")})
                .status;
    });
    EXPECT_EQ(status, 423);
    EXPECT_THAT(touched, ::testing::IsEmpty());
    EXPECT_FALSE(fs::exists(home_.documents() / "x.txt"));
}

TEST_F(DAVConnectionTest, AMoveThatReplacedItsDestinationSaysSo) {
    // 3000 files make the replaced destination slow to clear, which leaves time for the writer
    // thread to act during the MOVE.
    for (int i = 0; i < 3000; ++i)
        home_.writeFile("Documents/dst/old" + std::to_string(i) + ".txt", "old");
    home_.writeFile("Documents/src/new.txt", "new");
    // Someone keeps writing into the source while it moves: what stands at its name after the
    // swap (the old destination) keeps getting new files.
    std::atomic<bool> moving{true};
    // The writer keeps creating files in src until the reply arrives. fopen failing once src has
    // moved away is ignored.
    std::thread writer([&] {
        for (int i = 0; moving; ++i) {
            const auto path = home_.documents() / "src" / ("w" + std::to_string(i) + ".txt");
            std::FILE* file = std::fopen(path.c_str(), "w");
            if (file) std::fclose(file);
        }
    });
    // With Overwrite: T onto an existing folder, the answer is 204. Only src's content may end up
    // at dst, src must be gone, and the listing must show no temporary.
    const auto moved = httpRequest(
        base_ + "/src", {.method = "MOVE", .headers = {"Destination: /dst", "Overwrite: T"}});
    moving = false;
    writer.join();
    EXPECT_EQ(moved.status, 204);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "dst/new.txt"), "new");
    EXPECT_FALSE(fs::exists(home_.documents() / "dst/old0.txt"));
    EXPECT_FALSE(fs::exists(home_.documents() / "src"));
    const auto listing = httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: 1"}});
    EXPECT_EQ(listing.body.find(".upload-"), std::string::npos);
}

TEST_F(DAVConnectionTest, WhatLocksMayMakeTheServerHoldIsBounded) {
    // An owner beyond the bound, and more shared locks on one resource than it takes.
    EXPECT_EQ(httpRequest(base_ + "/",
                          {.method = "LOCK", .body = lockBody("shared", std::string(5000, 'o'))})
                  .status,
              507);
    const std::string owner(4000, 'o');
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < kLocksPerResource; ++i) {
        const auto lock =
            httpRequest(base_ + "/", {.method = "LOCK", .body = lockBody("shared", owner)});
        ASSERT_EQ(lock.status, 200);
        tokens.push_back(*lock.header("Lock-Token"));
    }
    EXPECT_EQ(
        httpRequest(base_ + "/", {.method = "LOCK", .body = lockBody("shared", owner)}).status,
        507);
    // A listing tells each inherited lock once, not once per member.
    for (int i = 0; i < 64; ++i) home_.writeFile("Documents/f" + std::to_string(i), "x");
    const auto listing = httpRequest(
        base_ + "/",
        {.method = "PROPFIND",
         .headers = {"Depth: 1"},
         .body = "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop><lockdiscovery/>"
                 "</prop></propfind>"});
    EXPECT_EQ(listing.status, 207);
    EXPECT_LT(listing.body.size(), 2 * kLocksPerResource * owner.size());
    EXPECT_NE(listing.body.find(tokens.back().substr(1, tokens.back().size() - 2)),
              std::string::npos);
    // Any one of the shared locks lets its holder write.
    EXPECT_EQ(httpRequest(base_ + "/a.txt",
                          {.method = "PUT", .headers = {"If: (" + tokens[3] + ")"}, .body = "new"})
                  .status,
              204);
    EXPECT_EQ(httpRequest(base_ + "/a.txt", {.method = "PUT", .body = "none"}).status, 423);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "a.txt"), "new");
}

TEST_F(DAVConnectionTest, AnIfFieldIsEvaluatedWithinABound) {
    const auto lock =
        httpRequest(base_ + "/a.txt", {.method = "LOCK", .body = lockBody("exclusive")});
    ASSERT_EQ(lock.status, 200);
    // conditions(n) builds n lists, the last holding the real token. For n = 3 it gives "If:
    // (<opaquelocktoken:n0>) (<opaquelocktoken:n1>) (" plus the token and ")".
    const auto conditions = [&](std::size_t count) {
        std::string field = "If:";
        for (std::size_t i = 0; i + 1 < count; ++i)
            field += " (<opaquelocktoken:n" + std::to_string(i) + ">)";
        return field + " (" + *lock.header("Lock-Token") + ")";
    };
    // At exactly kLargestIfField lists, the real token is reached and the PUT succeeds. One more
    // list is a 400, and "out" is never written.
    EXPECT_EQ(httpRequest(base_ + "/a.txt",
                          {.method = "PUT", .headers = {conditions(kLargestIfField)}, .body = "in"})
                  .status,
              204);
    EXPECT_EQ(
        httpRequest(base_ + "/a.txt",
                    {.method = "PUT", .headers = {conditions(kLargestIfField + 1)}, .body = "out"})
            .status,
        400);
    EXPECT_EQ(TempHome::readFile(home_.documents() / "a.txt"), "in");
}

TEST_F(DAVConnectionTest, ACopyOfWhatCannotBeCopiedIsRefused) {
    // A link to a.txt and a FIFO as copy sources must both be refused with 403.
    fs::create_symlink("a.txt", home_.documents() / "link.txt");
    ASSERT_EQ(::mkfifo((home_.documents() / "pipe").c_str(), 0644), 0);
    for (const char* source : {"/link.txt", "/pipe"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(httpRequest(base_ + source, {.method = "COPY", .headers = {"Destination: /copy"}})
                      .status,
                  403);
        // symlink_status also catches a link left at /copy, which exists() would follow.
        EXPECT_FALSE(fs::exists(fs::symlink_status(home_.documents() / "copy")));
    }
}

// The listing must still parse as XML. The display names carry the bytes XML cannot hold as %XX
// escapes: ESC, BEL and the non-UTF-8 byte.
TEST_F(DAVConnectionTest, NamesXMLCannotCarryAreWrittenEscaped) {
    // As an archive or an upload brings them: ESC, BEL, a byte that is no UTF-8.
    for (const char* name : {"esc\x1b[31m.txt", "bell\x07.txt", "latin\xe9.txt"})
        home_.writeFile(std::string("Documents/") + name, "x");
    const auto listing = httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: 1"}});
    EXPECT_EQ(listing.status, 207);
    EXPECT_TRUE(isWellFormedWithNamespaces(listing.body)) << listing.body;
    for (const char* shown : {"esc%1B[31m.txt", "bell%07.txt", "latin%E9.txt"})
        EXPECT_NE(listing.body.find(std::string("<D:displayname>") + shown), std::string::npos)
            << shown;
    // The escaped form a listing gives reaches the name, whatever its bytes.
    EXPECT_NE(listing.body.find("<D:href>/latin%E9.txt</D:href>"), std::string::npos);
    EXPECT_EQ(httpRequest(base_ + "/latin%E9.txt").body, "x");
    EXPECT_EQ(httpRequest(base_ + "/latin%E9.txt", {.method = "DELETE"}).status, 204);
    EXPECT_FALSE(fs::exists(home_.documents() / "latin\xe9.txt"));
}

TEST_F(DAVConnectionTest, TheTreeIsNeverMadeDeeperThanTheBound) {
    std::string deepest;
    // Creates 127 levels of "d". A folder at level 128 is allowed, but anything at level 129 is
    // 403, whether MKCOL or PUT.
    for (int i = 0; i < 127; ++i) deepest += "/d";
    fs::create_directories(home_.documents().string() + deepest);
    EXPECT_EQ(httpRequest(base_ + deepest + "/e", {.method = "MKCOL"}).status, 201);
    EXPECT_EQ(httpRequest(base_ + deepest + "/e/f", {.method = "MKCOL"}).status, 403);
    EXPECT_EQ(httpRequest(base_ + deepest + "/e/f.txt", {.method = "PUT", .body = "x"}).status,
              403);
    // Moving or copying the whole tree one level down would go past it too.
    EXPECT_EQ(httpRequest(base_ + "/sub", {.method = "MKCOL"}).status, 405);
    // Moving or copying /d under /sub would put the level-128 folder e at level 129, so both are
    // 403 and the tree is untouched.
    for (const char* method : {"MOVE", "COPY"})
        EXPECT_EQ(httpRequest(base_ + "/d", {.method = method, .headers = {"Destination: /sub/d"}})
                      .status,
                  403)
            << method;
    EXPECT_TRUE(fs::is_directory(home_.documents().string() + deepest + "/e"));
    EXPECT_FALSE(fs::exists(home_.documents() / "sub" / "d"));
    EXPECT_EQ(httpRequest(base_ + "/d", {.method = "DELETE"}).status, 204);
}

TEST_F(DAVConnectionTest, ARefusedPutIsAnsweredBeforeItsBody) {
    // One target's parent does not exist and the other lies outside the root. With Expect:
    // 100-continue, the server must send its final refusal and never the interim 100.
    for (const char* target : {"/missing/a.txt", "/../a.txt"}) {
        SCOPED_TRACE(target);
        RawConnection connection(server_.listeningPort());
        ASSERT_TRUE(connection.send(std::string("PUT ") + target +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n"
                                    "Expect: 100-continue\r\n\r\n"));
        const std::string answer = connection.receive(5);
        EXPECT_FALSE(answer.starts_with("HTTP/1.1 100")) << answer;
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 409") || answer.starts_with("HTTP/1.1 403"))
            << answer;
    }
}

// The PUT sends half of its 4-byte body and waits until its temporary exists. A file of that name
// then appears, and the rest of the body is sent.
TEST_F(DAVConnectionTest, APutAnswers201OnlyForWhatItCreated) {
    // The file appears while the body is on its way: the PUT replaced it.
    RawConnection connection(server_.listeningPort());
    ASSERT_TRUE(connection.send(
        "PUT /late.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\n\r\nab"));
    ASSERT_TRUE(waitFor([&] { return hasUploadLeftovers(home_.documents()); }));
    home_.writeFile("Documents/late.txt", "other");
    ASSERT_TRUE(connection.send("cd"));
    // The name existed by the time the upload was put in place, so the answer is 204, not 201, and
    // the content is the uploaded "abcd".
    EXPECT_TRUE(connection.receive(2).starts_with("HTTP/1.1 204"));
    EXPECT_EQ(TempHome::readFile(home_.documents() / "late.txt"), "abcd");
}

TEST_F(DAVConnectionTest, LongListingsAreStreamed) {
    // 2000 entries make the reply large. It must arrive with chunked transfer encoding.
    for (int i = 0; i < 2000; ++i)
        home_.writeFile("Documents/many/entry " + std::to_string(i) + ".txt", "");
    const auto reply =
        httpRequest(base_ + "/many/", {.method = "PROPFIND", .headers = {"Depth: 1"}});
    EXPECT_EQ(reply.status, 207);
    EXPECT_EQ(reply.header("Transfer-Encoding"), "chunked");
    std::size_t responses = 0;
    for (std::size_t at = reply.body.find("<D:response>"); at != std::string::npos;
         at = reply.body.find("<D:response>", at + 1))
        ++responses;
    // One response for the folder plus one per entry. The space in each name is escaped as %20,
    // and the body ends with the closing tag and a newline.
    EXPECT_EQ(responses, 2001u);
    for (int i = 0; i < 2000; ++i)
        EXPECT_NE(reply.body.find("<D:href>/many/entry%20" + std::to_string(i) + ".txt</D:href>"),
                  std::string::npos)
            << i;
    EXPECT_TRUE(reply.body.ends_with("</D:multistatus>\n"));
}

TEST_F(DAVConnectionTest, LinksAndServerTemporariesAreNothingAClientCanReach) {
    // One link points at the whole home and one at outside.txt. A marked temporary is planted as a
    // half upload.
    fs::create_symlink(home_.path(), home_.documents() / "home");
    fs::create_symlink(home_.path() / "outside.txt", home_.documents() / "out.txt");
    home_.writeFile("Documents/.upload-Qw3rty", "someone's half upload");
    markAsServerTemporary(home_.documents() / ".upload-Qw3rty");
    // Reading or writing through either link must never return or change outside.txt.
    for (const char* path : {"/home/outside.txt", "/out.txt"})
        EXPECT_NE(httpRequest(base_ + path).body, "secret") << path;
    EXPECT_NE(httpRequest(base_ + "/home/outside.txt", {.method = "PUT", .body = "x"}).status, 201);
    EXPECT_NE(httpRequest(base_ + "/home/outside.txt", {.method = "DELETE"}).status, 204);
    const auto listing = httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: 1"}});
    // The listing hides the marked temporary, yet the running server leaves it in place.
    EXPECT_EQ(listing.body.find(".upload-"), std::string::npos);
    EXPECT_EQ(TempHome::readFile(home_.path() / "outside.txt"), "secret");
    EXPECT_TRUE(fs::exists(home_.documents() / ".upload-Qw3rty"));
    // Removing the link removes the link only.
    EXPECT_EQ(httpRequest(base_ + "/home", {.method = "DELETE"}).status, 204);
    EXPECT_TRUE(fs::exists(home_.documents() / "a.txt"));
}

// Unmarked files and folders with the temporary prefix are served, created, listed, and kept
// across a restart.
TEST_F(DAVConnectionTest, NamesLikeTheServersTemporariesAreOrdinaryItems) {
    // As an archive, a download or a client brings them.
    home_.writeFile("Documents/.upload-x.txt", "unpacked");
    EXPECT_EQ(httpRequest(base_ + "/.upload-x.txt").body, "unpacked");
    EXPECT_EQ(httpRequest(base_ + "/.upload-put.txt", {.method = "PUT", .body = "put"}).status,
              201);
    EXPECT_EQ(httpRequest(base_ + "/.upload-dir", {.method = "MKCOL"}).status, 201);
    const auto listing = httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: 1"}});
    for (const char* name : {".upload-x.txt", ".upload-put.txt", ".upload-dir/"})
        EXPECT_NE(listing.body.find(std::string("<D:href>/") + name + "</D:href>"),
                  std::string::npos)
            << name;
    server_.stop();
    ASSERT_TRUE(server_.start());
    EXPECT_EQ(TempHome::readFile(home_.documents() / ".upload-x.txt"), "unpacked");
    EXPECT_EQ(TempHome::readFile(home_.documents() / ".upload-put.txt"), "put");
    EXPECT_TRUE(fs::is_directory(home_.documents() / ".upload-dir"));
    // base_ still holds the old port, so the URL is rebuilt from the port the restarted server
    // listens on.
    EXPECT_EQ(httpRequest(base_.substr(0, base_.rfind(':') + 1) +
                              std::to_string(server_.listeningPort()) + "/.upload-put.txt",
                          {.method = "DELETE"})
                  .status,
              204);
}

// A start removes the marked leftover in a subfolder and keeps its unmarked sibling.
TEST_F(DAVConnectionTest, AStartRemovesTheTemporariesACrashLeft) {
    home_.writeFile("Documents/sub/.upload-Leftov", "half");
    markAsServerTemporary(home_.documents() / "sub" / ".upload-Leftov");
    server_.stop();
    ASSERT_TRUE(server_.start());
    EXPECT_FALSE(fs::exists(home_.documents() / "sub" / ".upload-Leftov"));
    EXPECT_TRUE(fs::exists(home_.documents() / "sub" / "inner.txt"));
}

// A PROPPATCH that sets `name` in urn:t to `value` (or removes it when `value` is empty).
HttpOptions proppatch(const std::string& name, const std::string& value,
                      std::vector<std::string> headers = {}) {
    // The element uses the prefix t for urn:t. An empty value selects remove instead of set.
    const std::string element = "<t:" + name + " xmlns:t=\"urn:t\">" + value + "</t:" + name + ">";
    return {.method = "PROPPATCH",
            .headers = std::move(headers),
            .body = "<?xml version=\"1.0\"?><D:propertyupdate xmlns:D=\"DAV:\">" +
                    std::string(value.empty() ? "<D:remove>" : "<D:set>") + "<D:prop>" + element +
                    "</D:prop>" + (value.empty() ? "</D:remove>" : "</D:set>") +
                    "</D:propertyupdate>"};
}

// The value of urn:t's `name` on `url`, as a PROPFIND of depth 0 answers it; "" when missing.
std::string propertyValue(const std::string& url, const std::string& name) {
    const auto reply =
        httpRequest(url, {.method = "PROPFIND",
                          .headers = {"Depth: 0"},
                          .body = "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop><" + name +
                                  " xmlns=\"urn:t\"/></prop></propfind>"});
    const std::string open = "<t:" + name + " xmlns:t=\"urn:t\">";
    // The search uses the opening tag exactly as the server writes it. A missing property and an
    // empty one both give "".
    const std::size_t start = reply.body.find(open);
    if (start == std::string::npos) return "";
    const std::size_t end = reply.body.find("</t:" + name + ">", start);
    return reply.body.substr(start + open.size(), end - start - open.size());
}

TEST_F(DAVConnectionTest, DeadPropertiesTravelWithTheirResourceAndOutliveTheServer) {
    // The value can be XML with its own namespace, and it is kept as given.
    auto reply = httpRequest(base_ + "/a.txt", proppatch("color", "<b xmlns=\"urn:b\">red</b>"));
    EXPECT_EQ(reply.status, 207);
    EXPECT_NE(reply.body.find("HTTP/1.1 200 OK"), std::string::npos) << reply.body;
    EXPECT_EQ(httpRequest(base_ + "/sub", proppatch("color", "blue")).status, 207);
    EXPECT_EQ(propertyValue(base_ + "/a.txt", "color"), "<b xmlns=\"urn:b\">red</b>");

    // Every listing echoes them, and nothing but the two items shows up.
    reply = httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: 1"}});
    EXPECT_TRUE(isWellFormedWithNamespaces(reply.body)) << reply.body;
    EXPECT_NE(reply.body.find(">blue</t:color>"), std::string::npos);
    std::size_t responses = 0;
    for (auto at = reply.body.find("<D:response>"); at != std::string::npos;
         at = reply.body.find("<D:response>", at + 1))
        ++responses;
    // The depth-1 listing echoes the folder's property. Documents still holds just its two
    // entries, so the properties take no visible files beside their resources.
    EXPECT_EQ(responses, 3u);  // the root, a.txt and sub
    EXPECT_EQ(std::distance(fs::directory_iterator(home_.documents()), fs::directory_iterator()),
              2);

    // Copied (also with a folder's contents), moved, and gone with the item.
    EXPECT_EQ(httpRequest(base_ + "/a.txt",
                          {.method = "COPY", .headers = {"Destination: " + base_ + "/b.txt"}})
                  .status,
              201);
    EXPECT_EQ(httpRequest(base_ + "/sub",
                          {.method = "COPY", .headers = {"Destination: " + base_ + "/sub2"}})
                  .status,
              201);
    EXPECT_EQ(httpRequest(base_ + "/b.txt",
                          {.method = "MOVE", .headers = {"Destination: " + base_ + "/sub2/c.txt"}})
                  .status,
              201);
    EXPECT_EQ(propertyValue(base_ + "/sub2", "color"), "blue");
    EXPECT_EQ(propertyValue(base_ + "/sub2/c.txt", "color"), "<b xmlns=\"urn:b\">red</b>");
    // After DELETE, a PUT at the same name is a new resource without the old property.
    EXPECT_EQ(httpRequest(base_ + "/sub2/c.txt", {.method = "DELETE"}).status, 204);
    EXPECT_EQ(httpRequest(base_ + "/sub2/c.txt", {.method = "PUT", .body = "new"}).status, 201);
    EXPECT_EQ(propertyValue(base_ + "/sub2/c.txt", "color"), "");

    // The port can change on restart, so base_ is rebuilt before the property is read again.
    server_.stop();
    ASSERT_TRUE(server_.start());
    base_ = "http://127.0.0.1:" + std::to_string(server_.listeningPort());
    EXPECT_EQ(propertyValue(base_ + "/a.txt", "color"), "<b xmlns=\"urn:b\">red</b>");
    // New content for the same resource keeps them.
    EXPECT_EQ(httpRequest(base_ + "/a.txt", {.method = "PUT", .body = "abcd"}).status, 204);
    EXPECT_EQ(propertyValue(base_ + "/a.txt", "color"), "<b xmlns=\"urn:b\">red</b>");
    EXPECT_EQ(httpRequest(base_ + "/a.txt", proppatch("color", "")).status, 207);
    EXPECT_EQ(propertyValue(base_ + "/a.txt", "color"), "");
}

TEST_F(DAVConnectionTest, APropertyOfTheReservedNamespaceFailsTheWholeUpdate) {
    // Names the server keeps, names that are parts of a reply, and names no one uses yet.
    for (const std::string element :
         {"<D:getetag>\"x\"</D:getetag>", "<D:href>/elsewhere</D:href>",
          "<D:status>HTTP/1.1 200 OK</D:status>", "<D:getcontenttype>text/evil</D:getcontenttype>",
          "<D:coined>mine</D:coined>"}) {
        SCOPED_TRACE(element);
        const std::string local = element.substr(3, element.find('>') - 3);
        const auto reply = httpRequest(
            base_ + "/a.txt",
            {.method = "PROPPATCH",
             .body = "<?xml version=\"1.0\"?><D:propertyupdate xmlns:D=\"DAV:\"><D:set><D:prop>"
                     "<t:color xmlns:t=\"urn:t\">red</t:color>" +
                     element + "</D:prop></D:set></D:propertyupdate>"});
        // The DAV property gets 403 with cannot-modify-protected-property, and color gets 424.
        // Nothing is kept, as the PROPFIND and a direct read of the stored properties both show.
        EXPECT_EQ(reply.status, 207);
        EXPECT_NE(reply.body.find("<D:" + local +
                                  "/></D:prop><D:status>HTTP/1.1 403 Forbidden</D:status>"
                                  "<D:error><D:cannot-modify-protected-property/>"),
                  std::string::npos)
            << reply.body;
        EXPECT_NE(reply.body.find("<R:color xmlns:R=\"urn:t\"/></D:prop><D:status>HTTP/1.1 424"),
                  std::string::npos)
            << reply.body;
        // All or nothing: the other property of the request is not kept either.
        EXPECT_EQ(propertyValue(base_ + "/a.txt", "color"), "");
        const FileDescriptor file(::open((home_.documents() / "a.txt").c_str(), O_RDONLY));
        EXPECT_TRUE(readDeadProperties(file.get()).empty());
    }
    // More than the store takes: nothing is kept, and the client is told why.
    const auto tooLarge =
        httpRequest(base_ + "/a.txt", proppatch("color", std::string(70000, 'x')));
    EXPECT_EQ(tooLarge.status, 207);
    EXPECT_NE(tooLarge.body.find("HTTP/1.1 507"), std::string::npos);
    EXPECT_EQ(propertyValue(base_ + "/a.txt", "color"), "");
    EXPECT_EQ(httpRequest(base_ + "/a.txt", {.method = "PROPPATCH", .body = "<x/>"}).status, 400);
    EXPECT_EQ(httpRequest(base_ + "/none", proppatch("color", "red")).status, 404);
}

TEST_F(DAVConnectionTest, ReservedNamesAnOlderStoreHoldsAreNeverEchoed) {
    ASSERT_EQ(httpRequest(base_ + "/sub", proppatch("color", "blue")).status, 207);
    const FileDescriptor file(::open((home_.documents() / "a.txt").c_str(), O_RDONLY));
    // Writes straight into a.txt's store, with a DAV:href entry next to an ordinary one; a return
    // of 0 means written.
    ASSERT_EQ(writeDeadProperties(
                  file.get(), {{{"DAV:", "href"}, "<D:href xmlns:D=\"DAV:\">/x</D:href>"},
                               {{"urn:t", "color"}, "<t:color xmlns:t=\"urn:t\">red</t:color>"}}),
              0);
    // A listing echoes the ordinary property but never the reserved name. Asking for href by name
    // gets 404 instead of the stored value.
    const auto all = httpRequest(base_ + "/", {.method = "PROPFIND", .headers = {"Depth: 1"}});
    EXPECT_TRUE(isWellFormedWithNamespaces(all.body)) << all.body;
    EXPECT_EQ(all.body.find("/x</D:href>"), std::string::npos) << all.body;
    EXPECT_NE(all.body.find(">red</t:color>"), std::string::npos) << all.body;
    const auto named = httpRequest(
        base_ + "/a.txt", {.method = "PROPFIND",
                           .headers = {"Depth: 0"},
                           .body = "<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop><href/>"
                                   "</prop></propfind>"});
    EXPECT_EQ(named.body.find("/x</D:href>"), std::string::npos) << named.body;
    EXPECT_NE(named.body.find("<D:href/></D:prop><D:status>HTTP/1.1 404"), std::string::npos)
        << named.body;
}

TEST_F(DAVConnectionTest, ALockGuardsTheProperties) {
    // Both locks are exclusive with depth 0.
    const auto lockOf = [&](const std::string& path, const std::string& depth) {
        return httpRequest(
            base_ + path,
            {.method = "LOCK",
             .headers = {"Depth: " + depth},
             .body = "<?xml version=\"1.0\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope>"
                     "<D:exclusive/></D:lockscope><D:locktype><D:write/></D:locktype>"
                     "</D:lockinfo>"});
    };
    const auto lock = lockOf("/a.txt", "0");
    ASSERT_EQ(lock.status, 200);
    ASSERT_EQ(lockOf("/sub", "0").status, 200);
    // Without the token, a.txt's properties cannot be set. With the lock's token in the If header,
    // the PROPPATCH succeeds.
    EXPECT_EQ(httpRequest(base_ + "/a.txt", proppatch("color", "red")).status, 423);
    EXPECT_EQ(propertyValue(base_ + "/a.txt", "color"), "");
    EXPECT_EQ(httpRequest(base_ + "/a.txt",
                          proppatch("color", "red",
                                    {"If: (" + lock.header("Lock-Token").value_or("") + ")"}))
                  .status,
              207);
    EXPECT_EQ(propertyValue(base_ + "/a.txt", "color"), "red");
    // The folder's membership lock does not guard a member's properties.
    EXPECT_EQ(httpRequest(base_ + "/sub/inner.txt", proppatch("color", "red")).status, 207);
}

}  // namespace
}  // namespace platform::net
