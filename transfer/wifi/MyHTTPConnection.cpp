#include "transfer/wifi/MyHTTPConnection.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace net = platform::net;

namespace {

constexpr const char* kBoundaryField = "boundary";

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
        if (parameter.substr(1, equals - 1) == kBoundaryField)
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
        const auto decoded = net::decodedPathOfTarget(path);
        const auto file = decoded ? pathUnderRoot(*decoded) : std::nullopt;
        return file ? net::HTTPFileResponse::responseWithFilePath(*file) : nullptr;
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
    // Browsers on some systems send the full path of the chosen file.
    const auto name = fnd::safePathComponent(fileName->second);
    const auto folderText = fieldName == parameters.end()
                                ? std::nullopt
                                : fnd::stringByReplacingPercentEscapes(fieldName->second);
    const auto folder = folderText ? pathUnderRoot(*folderText) : std::nullopt;
    const auto target = name && folder ? fnd::childPath(*folder, *name) : std::nullopt;
    if (!target || fnd::FileManager::attributesOfItemAtPath(*target)) return;
    fnd::logLine(fnd::formatString("Saving file to %@", {*target}));
    storeFile = net::UploadFile::create(*target);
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
