// The listing page of the web-page mode: a table of a folder's entries with links to open,
// download and delete them, and the upload form whose file field names the folder. It is
// written a few rows at a time while the client reads it, so a folder of any size costs the
// same memory.

#include <fstream>
#include <sstream>

#include "core/filestore/FileManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/net/HTTPMessage.h"
#include "transfer/wifi/WebServerConnection.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

std::string resourceText(const std::string& name) {
    const auto path = fnd::Bundle::mainBundle().pathForResource(name, "html");
    if (!path) return {};
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string html(std::string_view text) {
    return fnd::stringByEscapingHTML(text);
}

// One path segment for an href: every character but the unreserved ones escaped.
std::string segment(std::string_view name) {
    return fnd::stringByAddingPercentEscapesForQueryValue(name);
}

std::string iconCell(const std::string& href, std::string_view iconName) {
    return "<td align=\"center\" valign=\"middle\"><a href=\"" + html(href) + "\"><img src=\"" +
           html(segment(iconName)) + "\" border=\"0\"></a></td>";
}

// A name that reorders or hides its own text (U+202E making "exe.txt" of "txt.exe") shows
// those characters escaped.
std::string nameCell(const std::string& href, std::string_view name) {
    return "<td align=\"left\" valign=\"middle\"><a href=\"" + html(href) + "\">&nbsp;" +
           html(fnd::stringByPercentEscapingHiddenCharacters(name)) + "</a></td>";
}

bool isPlaylist(std::string_view name) {
    const std::string extension = fnd::lowercaseString(fnd::pathExtension(name));
    return extension == "aplst" || extension == "vplst";
}

constexpr std::size_t kRowsPerPiece = 64;

// How many entries a folder holds, without keeping their names.
std::size_t itemCount(const platform::net::DocumentRoot& root, const std::string& folder) {
    auto reader = root.readFolder(folder);
    std::size_t count = 0;
    while (reader && reader->next()) ++count;
    return count;
}

std::string entryRow(const platform::net::DocumentRoot& root, const std::string& folder,
                     const platform::net::DocumentRoot::FolderReader::Entry& entry) {
    const std::string& name = entry.name;
    const auto& attributes = entry.attributes;
    // An entry whose attributes cannot be read (a link among them) keeps its row, as a file of
    // no size and no date.
    std::string date;
    if (attributes)
        date = fnd::httpDateString(attributes->modificationDate);
    else
        fnd::logLine(fnd::formatString("Error parsing last modified date: %@ - %@",
                                       {std::string(), "no attributes for " + name}));
    if (attributes && attributes->type == fnd::FileAttributes::Type::Directory) {
        const std::string href = segment(name) + "/";
        const std::string child = folder.empty() ? name : folder + "/" + name;
        return "<tr class=\"oddrw\">" +
               iconCell(href, FileManager::getIconFileNameForExtension("folder")) +
               nameCell(href, name) + "<td>" + std::to_string(itemCount(root, child)) +
               " item(s)</td>\n<td>" + date + "</td>\n<td></td>\n<td></td>\n</tr>";
    }
    const std::string href = segment(name);
    std::string row =
        "<tr class=\"evenrw\">" +
        iconCell(href, FileManager::getIconFileNameForExtension(fnd::pathExtension(name))) +
        nameCell(href, name) + "<td>" +
        FileManager::convertBytesToString(attributes ? attributes->size : 0) + "</td>\n<td>" +
        date + "</td>\n<td align=\"center\" valign=\"middle\"><a href=\"" +
        html("<download>?" + href) + "\"><img src=\"download_button.ico\" border=\"0\"></a></td>";
    if (isPlaylist(name))
        row += "<td></td>\n";
    else
        row += "<td align=\"center\" valign=\"middle\"><a href=\"" + html("<del>?" + href) +
               "\"><img src=\"delete-button.ico\" border=\"0\"  onclick=\"return "
               "confirm('Are you sure want to delete this file?')\"></a></td>";
    return row + "</tr>";
}

// The page from its head to the table body's first row.
std::string pageHead(bool parentRow) {
    std::string page = resourceText("index_header");
    page +=
        "<form action=\"\" method=\"post\" name=\"form1\" id=\"form1\" "
        "enctype=\"multipart/form-data\" accept-charset=\"utf-8\">"
        "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" style=\"width:780px\" "
        "id=\"maintable\"><thead><tr>"
        "<th class=\"asc\" width=\"60\"><h3></h3></th><th width=\"300\"><h3>Name</h3></th>"
        "<th width=\"250\"><h3>Size/No of Item(s)</h3></th>"
        "<th width=\"360\"><h3>Modification date</h3></th>"
        "<th width=\"40\"><h3></h3></th><th width=\"40\"><h3></h3></th>"
        "</tr></thead><tbody>";
    if (parentRow) {
        page += "<tr class=\"oddrw\">" +
                iconCell("../", FileManager::getIconFileNameForExtension("..")) +
                nameCell("../", ".. (Back to parent folder)");
        for (int i = 0; i < 4; ++i) page += "<td></td>\n";
        page += "</tr>";
    }
    return page;
}

// The page from the table body's end to its last byte.
std::string pageTail(const std::string& folderPath) {
    // The file field's name is the destination folder; the receiver decodes it once.
    return "</tbody></table><br><input type=\"hidden\" name=\"path\" id=\"path\" value=\"" +
           html(folderPath) + "\" /><input type=\"file\" name=\"" +
           html(platform::net::percentEscapedPath(folderPath)) +
           "\"><br/><input type=\"submit\" value=\"Upload\"></form>" + resourceText("index_footer");
}

}  // namespace

platform::net::HTTPStreamResponse::Producer WebServerConnection::browseableIndexPieces(
    const std::string& folderPath) const {
    namespace net = platform::net;
    struct Page {
        std::shared_ptr<const net::DocumentRoot> root;
        std::optional<std::string> folder;
        std::optional<net::DocumentRoot::FolderReader> reader;
        std::string folderPath;
        bool headWritten = false;
    };
    auto page = std::make_shared<Page>();
    page->root = config().root;
    page->folder = page->root ? net::DocumentRoot::relativePath(folderPath) : std::nullopt;
    // A folder outside the root is listed as one without entries.
    if (auto reader = page->folder ? page->root->readFolder(*page->folder) : std::nullopt)
        page->reader.emplace(std::move(*reader));
    page->folderPath = folderPath;
    return [page](std::string& piece) {
        if (!page->headWritten) {
            piece += pageHead(page->folder != std::string());
            page->headWritten = true;
        }
        for (std::size_t rows = 0; page->reader && rows < kRowsPerPiece; ++rows) {
            const auto entry = page->reader->next();
            if (!entry) {
                page->reader.reset();
                break;
            }
            piece += entryRow(*page->root, *page->folder, *entry);
        }
        if (page->reader) return true;
        piece += pageTail(page->folderPath);
        return false;
    };
}

std::string WebServerConnection::createBrowseableIndex(const std::string& folderPath) const {
    const auto pieces = browseableIndexPieces(folderPath);
    std::string page;
    while (pieces(page)) {
    }
    return page;
}

}  // namespace corvanella
