// Type codes and what hangs on them: MIME types, icon images and listing-page icons.
#include <array>
#include <mutex>

#include "core/filestore/FileManager.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Image.h"

namespace corvanella {

namespace {

// One row of kTypes: a type code, up to two extensions that pick it, its MIME type and its
// listing-page icon. A row with one extension leaves the array's second slot null, and
// getFileTypeForExtension skips it. An empty mimeType means the code has none, and
// getMIMETypeForFileItem passes that "" on.
struct TypeEntry {
    std::int32_t code;
    std::array<const char*, 2> extensions;
    const char* mimeType;
    const char* listingIcon;
};

// Codes in table order; 33 stands for every extension not listed.
const TypeEntry kTypes[] = {
    {1, {"gif"}, "", "Generic_32.ico"},
    {2, {"html", "webarchive"}, "text/html", "GenericDocumentIcon_32.ico"},
    {3, {"htm"}, "text/html", "html_32.ico"},
    {4, {"jpg", "jpeg"}, "image/jpg", "Generic_32.ico"},
    {5, {"xls", "xlsx"}, "application/vnd.ms-excel", "Excel_32.ico"},
    {6, {"ppt"}, "application/vnd.ms-powerpoint", "PowerPoint_32.ico"},
    {7, {"mp3"}, "audio/mpeg", "mp3_icon.ico"},
    {8, {"m4a"}, "audio/m4a-latm", "M4A Icon.ico"},
    {9, {"mp4"}, "audio/mp4", "Movie-QuickTime_32.ico"},
    {10, {"txt"}, "text/plain", "txt_32.ico"},
    {11, {"pdf"}, "application/pdf", "Pdf_32.ico"},
    {12, {"png"}, "image/png", "Generic_32.ico"},
    {13, {"m4v"}, "video/x-m4v", "Movie-QuickTime_32.ico"},
    {14, {"mov"}, "video/quicktime", "Movie-QuickTime_32.ico"},
    {15, {"rar"}, "application/x-rar-compressed", "rar.ico"},
    {16, {"rtf"}, "text/rtf", "rtf_32.ico"},
    {17, {"tif"}, "", "Generic_32.ico"},
    {18, {"aac"}, "audio/x-m4a", "iTunes-generic_32.ico"},
    {19, {"wav", "caf"}, "audio/vnd.wave", "wav_icon.ico"},
    {20, {"bmp"}, "", "Generic_32.ico"},
    {21, {"doc"}, "application/msword", "Word_32.ico"},
    {22,
     {"docx"},
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     "Word_32.ico"},
    {23, {"zip"}, "application/zip", "Archive_32.ico"},
    {24, {"dmg"}, "", "DiskImage_32.ico"},
    {25, {"app"}, "application/octet-stream", "GenericApplicationIcon_32.ico"},
    {26, {"exe"}, "application/octet-stream", "GenericDocumentIcon_32.ico"},
    {27, {"rm"}, "", "GenericDocumentIcon_32.ico"},
    {28, {"pag"}, "", "Pages_32.ico"},
    {29, {"num"}, "", "Numbers_32.ico"},
    {30, {"vcf"}, "text/x-vcard", "VCard_32.ico"},
    {31, {"aplst"}, "", "playlist.ico"},
    {32, {"vplst"}, "", "playlist.ico"},
    {34, {"m4r"}, "audio/mpeg", "M4R_Icon.ico"},
};
// Code 33 has no row, so entryForCode(33) gives nullptr and each caller takes its own fallback: no
// MIME type, kOtherListingIcon, or genericFileImage_ through the default of
// iconPropertyForFileType.
constexpr std::int32_t kOtherType = 33;
constexpr const char* kOtherListingIcon = "GenericDocumentIcon_32.ico";

// Linear scan of kTypes. The codes are distinct, so the first match is the only one. Returns
// nullptr for 33 and for any code without a row.
const TypeEntry* entryForCode(std::int32_t code) {
    for (const auto& entry : kTypes)
        if (entry.code == code) return &entry;
    return nullptr;
}

}  // namespace

// Compares the whole extension, without a dot, with every listed name regardless of case, so
// "JPEG" gives 4 and "Mov" gives 14. No extension appears in two rows, so table order does not
// change the answer. Anything unmatched, such as "xyz", gives kOtherType.
std::int32_t FileManager::getFileTypeForExtension(std::string_view extension) {
    for (const auto& entry : kTypes)
        for (const char* known : entry.extensions)
            if (known && platform::fnd::caseInsensitiveCompare(extension, known) == 0)
                return entry.code;
    return kOtherType;
}

// Looks up the code already stored on the item, not its name. A code with no row or with an empty
// mimeType yields "".
std::string FileManager::getMIMETypeForFileItem(const FileItem& item) {
    const auto* entry = entryForCode(item.type());
    return entry ? entry->mimeType : "";
}

std::string FileManager::getIconFileNameForExtension(std::string_view extension) {
    // Folder rows of the listing pass these two pseudo-extensions. They are tested exactly and
    // before the table, so "Folder" goes through the table and ends with the other-type icon.
    if (extension == "folder") return "GenericFolderIcon_32.ico";
    if (extension == "..") return "Folder_Up_one_level.ico";
    // Goes through the type code: "PDF" gives 11 and so "Pdf_32.ico", while "xyz" gives 33, which
    // has no row, so kOtherListingIcon.
    const auto* entry = entryForCode(getFileTypeForExtension(extension));
    return entry ? entry->listingIcon : kOtherListingIcon;
}

// The icon property of each code, in the order of the table above.
FileManager::ImageRef FileManager::*FileManager::iconPropertyForFileType(std::int32_t code) {
    // Returns a pointer to the member to read and groups codes that share one image: the five
    // image formats share imageFileImage_, and codes 9, 13 and 14 share videoFileImage_. Codes 27
    // and 33 and any unknown code fall to genericFileImage_.
    switch (code) {
        case 1:
        case 4:
        case 12:
        case 17:
        case 20:
            return &FileManager::imageFileImage_;
        case 2:
        case 3:
            return &FileManager::htmlFileImage_;
        case 5:
            return &FileManager::excelFileImage_;
        case 6:
            return &FileManager::powerPointFileImage_;
        case 7:
            return &FileManager::mp3FileImage_;
        case 8:
            return &FileManager::m4aFileImage_;
        case 9:
        case 13:
        case 14:
            return &FileManager::videoFileImage_;
        case 10:
            return &FileManager::textFileImage_;
        case 11:
            return &FileManager::pdfFileImage_;
        case 15:
            return &FileManager::rarFileImage_;
        case 16:
            return &FileManager::rtfFileImage_;
        case 18:
            return &FileManager::aacFileImage_;
        case 19:
            return &FileManager::wavFileImage_;
        case 21:
        case 22:
            return &FileManager::wordFileImage_;
        case 23:
            return &FileManager::zipFileImage_;
        case 24:
            return &FileManager::diskImageFileImage_;
        case 25:
        case 26:
            return &FileManager::appFileImage_;
        case 28:
            return &FileManager::pagesFileImage_;
        case 29:
            return &FileManager::numbersFileImage_;
        case 30:
            return &FileManager::vcardFileImage_;
        case 31:
        case 32:
            return &FileManager::playlistFileImage_;
        case 34:
            return &FileManager::m4rFileImage_;
        default:
            return &FileManager::genericFileImage_;
    }
}

FileManager& FileManager::sharedInstance() {
    // Built on the first call. The function-local static is initialized once even with concurrent
    // first callers, and setup has loaded every image before any caller gets the reference. A raw
    // pointer holds the object, so static destruction at exit does not destroy it.
    static FileManager* instance = [] {
        auto* made = new FileManager();
        made->setup();
        return made;
    }();
    return *instance;
}

// Loads each image once by name. Every member that iconPropertyForFileType can return is set here,
// so a new case there needs its member loaded here too. Otherwise getIconImageForFileType hands
// back that member's unset value.
void FileManager::setup() {
    using platform::ui::Image;
    folderUpOneLevelImage_ = Image::imageNamed("Folder_Up_one_level.png");
    folderImage_ = Image::imageNamed("GenericFolderIcon_32.png");
    genericFileImage_ = Image::imageNamed("GenericDocumentIcon_32.png");
    m4aFileImage_ = Image::imageNamed("M4A Icon.png");
    mp3FileImage_ = Image::imageNamed("mp3_icon.png");
    m4rFileImage_ = Image::imageNamed("m4r_png.png");
    wavFileImage_ = Image::imageNamed("wav_icon.png");
    aacFileImage_ = Image::imageNamed("iTunes-generic_32.png");
    diskImageFileImage_ = Image::imageNamed("DiskImage_32.png");
    excelFileImage_ = Image::imageNamed("Excel_32.png");
    appFileImage_ = Image::imageNamed("GenericApplicationIcon_32.png");
    htmlFileImage_ = Image::imageNamed("html_32.png");
    videoFileImage_ = Image::imageNamed("Movie-QuickTime_32.png");
    imageFileImage_ = Image::imageNamed("Generic_32.png");
    pagesFileImage_ = Image::imageNamed("Pages_32.png");
    numbersFileImage_ = Image::imageNamed("Numbers_32.png");
    pdfFileImage_ = Image::imageNamed("Pdf_32.png");
    powerPointFileImage_ = Image::imageNamed("PowerPoint_32.png");
    rtfFileImage_ = Image::imageNamed("rtf_32.png");
    textFileImage_ = Image::imageNamed("txt_32.png");
    vcardFileImage_ = Image::imageNamed("VCard_32.png");
    wordFileImage_ = Image::imageNamed("Word_32.png");
    zipFileImage_ = Image::imageNamed("Archive_32.png");
    rarFileImage_ = Image::imageNamed("rar.png");
    playlistFileImage_ = Image::imageNamed("playlist.png");
}

// Applies the chosen member pointer to this instance: type 13 reads videoFileImage_, which was
// loaded from "Movie-QuickTime_32.png".
FileManager::ImageRef FileManager::getIconImageForFileType(std::int32_t type) const {
    return this->*iconPropertyForFileType(type);
}

// "MOV" gives 14 and so videoFileImage_, while an unlisted extension gives 33 and so
// genericFileImage_.
FileManager::ImageRef FileManager::getIconImageForExtension(std::string_view extension) const {
    return getIconImageForFileType(getFileTypeForExtension(extension));
}

}  // namespace corvanella
