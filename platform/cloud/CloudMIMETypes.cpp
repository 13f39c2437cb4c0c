/*
 * Looks up a MIME type from the extension after the last dot, compared without case, in a fixed
 * table that is built once.
 */
#include "platform/cloud/CloudMIMETypes.h"

#include <map>

#include "platform/foundation/Strings.h"

namespace platform::services {

std::string mimeTypeForFileName(std::string_view name) {
    // The table is built on the first call, and all of its keys are lower case.
    static const std::map<std::string, std::string, std::less<>> types = {
        {"aac", "audio/aac"},
        {"aif", "audio/aiff"},
        {"aiff", "audio/aiff"},
        {"caf", "audio/x-caf"},
        {"m4a", "audio/mp4"},
        {"m4r", "audio/mp4"},
        {"mp3", "audio/mpeg"},
        {"ogg", "audio/ogg"},
        {"wav", "audio/wav"},
        {"avi", "video/x-msvideo"},
        {"m4v", "video/x-m4v"},
        {"mkv", "video/x-matroska"},
        {"mov", "video/quicktime"},
        {"mp4", "video/mp4"},
        {"bmp", "image/bmp"},
        {"gif", "image/gif"},
        {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},
        {"png", "image/png"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"rtf", "text/rtf"},
        {"txt", "text/plain"},
        {"pdf", "application/pdf"},
        {"rar", "application/x-rar-compressed"},
        {"zip", "application/zip"},
        {"doc", "application/msword"},
        {"xls", "application/vnd.ms-excel"},
        {"ppt", "application/vnd.ms-powerpoint"},
    };
    const auto dot = name.rfind('.');
    // With no dot, or a dot only at the start as in ".png", the result is "". In "Song.MP3", the
    // extension "mp3" is found and gives "audio/mpeg". In "a.tar.gz", "gz" is unknown and gives
    // "".
    if (dot == std::string_view::npos || dot == 0) return {};
    const auto it = types.find(fnd::lowercaseString(name.substr(dot + 1)));
    return it == types.end() ? std::string() : it->second;
}

}  // namespace platform::services
