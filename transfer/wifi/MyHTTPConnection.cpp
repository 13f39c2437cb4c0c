#include "transfer/wifi/MyHTTPConnection.h"

#include <cctype>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace net = platform::net;

namespace {

constexpr const char* kBoundaryField = "boundary";

// Browsers send the chosen file's name with its bytes as they are; old ones on Windows sent the
// whole path ("C:\\Users\\me\\a.txt", "\\\\server\\share\\a.txt"), whose last component counts. A
// backslash elsewhere is part of the name.
std::string lastComponentOfFileName(const std::string& name) {
    const bool windowsPath =
        (name.size() > 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
         name[2] == '\\') ||
        name.starts_with("\\\\");
    if (!windowsPath) return name;
    return name.substr(name.rfind('\\') + 1);
}

}  // namespace

bool MyHTTPConnection::supportsMethod(const std::string& method, const std::string& path) {
    return method == "POST" || WebServerConnection::supportsMethod(method, path);
}

bool MyHTTPConnection::expectsRequestBodyFromMethod(const std::string& method,
                                                    const std::string& path) {
    if (method != "POST") return WebServerConnection::expectsRequestBodyFromMethod(method, path);
    const std::string contentType = request().headers.value("Content-Type").value_or("");
    const std::size_t semicolon = contentType.find(';');
    if (semicolon == std::string::npos || semicolon + 1 == contentType.size()) return false;
    if (contentType.substr(0, semicolon) != "multipart/form-data") return false;
    // Parameters as browsers write them: "; name=value", the blank after ";" not looked at.
    std::size_t start = semicolon + 1;
    while (start <= contentType.size()) {
        std::size_t end = contentType.find(';', start);
        if (end == std::string::npos) end = contentType.size();
        const std::string parameter = contentType.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = parameter.find('=');
        if (equals == std::string::npos || equals + 1 == parameter.size() || equals == 0) continue;
        // A boundary longer than the bound is no boundary: the body is refused before it comes.
        if (parameter.substr(1, equals - 1) == kBoundaryField &&
            parameter.size() - equals - 1 <= net::MultipartFormDataParser::kLongestBoundary)
            request().headers.set(kBoundaryField, parameter.substr(equals + 1));
    }
    return request().headers.contains(kBoundaryField);
}

void MyHTTPConnection::prepareForBodyWithSize(std::int64_t) {
    parser = std::make_unique<net::MultipartFormDataParser>(
        request().headers.value(kBoundaryField).value_or(""), "UTF-8");
    parser->setDelegate(this);
}

void MyHTTPConnection::processBodyData(std::span<const std::uint8_t> data) {
    if (parser) parser->appendData(data);
}

std::shared_ptr<net::HTTPResponse> MyHTTPConnection::httpResponseForMethodURI(
    const std::string& method, const std::string& path) {
    if (method == "POST") return redirectPage(path);
    if (method == "GET" && path.starts_with("/upload/")) {
        // The target as received names the file: escapes and query are part of its name.
        if (!root()) return nullptr;
        return net::HTTPFileResponse::responseWithFileBelowRoot(*root(), path);
    }
    return WebServerConnection::httpResponseForMethodURI(method, path);
}

void MyHTTPConnection::requestDidEnd(bool) {
    storeFile.reset();  // a part cut off leaves nothing behind
    parser.reset();
}

void MyHTTPConnection::processStartOfPartWithHeader(const net::MultipartMessageHeader& header) {
    storeFile.reset();
    const auto& parameters = header.contentDispositionParameters;
    const auto fileName = parameters.find("filename");
    const auto fieldName = parameters.find("name");
    if (fileName == parameters.end() || fileName->second.empty()) return;
    const std::string chosen = lastComponentOfFileName(fileName->second);
    // "dir/" names a folder, never a file to write.
    if (net::DocumentRoot::namesFolder(chosen)) return;
    const auto name = fnd::safePathComponent(chosen);
    const auto folderText = fieldName == parameters.end()
                                ? std::nullopt
                                : fnd::stringByReplacingPercentEscapes(fieldName->second);
    const auto folder =
        folderText && root() ? net::DocumentRoot::relativePath(*folderText) : std::nullopt;
    if (!name || !folder || !root()->isFolder(*folder)) return;
    const std::string target = folder->empty() ? *name : *folder + "/" + *name;
    if (!net::DocumentRoot::relativePath(target) || root()->exists(target)) return;
    fnd::logLine(fnd::formatString("Saving file to %@", {root()->path() + "/" + target}));
    storeFile = net::UploadFile::create(config().root, target);
}

void MyHTTPConnection::processContent(std::span<const std::uint8_t> data,
                                      const net::MultipartMessageHeader&) {
    if (storeFile) storeFile->write(data);
}

void MyHTTPConnection::processEndOfPartWithHeader(const net::MultipartMessageHeader&) {
    if (!storeFile) return;
    // Another upload of the same name that finished first keeps its file.
    if (const auto error = storeFile->commit(false))
        fnd::logLine("Upload not stored: " + error->localizedDescription);
    storeFile.reset();
}

}  // namespace corvanella
