/*
 * Holds the bookmark tree in memory: a root list of nodes and a flat list of every folder in
 * pre-order, which the folder picker reads. Both lists are filled from the store file on first
 * use. Each edit changes the shared lists in place and then writes the whole tree at once. Writing
 * happens only while canSavePlistFlag_ is set; edits set it, and savePlistsToDisk clears it before
 * writing. Row images are loaded on first request and kept.
 */
#include "browser/store/BookMarkManager.h"

#include <algorithm>

#include "browser/store/StoreFile.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// `label` tells what a row with the image is, to a person who cannot see it.
std::shared_ptr<ui::Image> imageOnce(std::shared_ptr<ui::Image>& kept, const char* name,
                                     const char* label) {
    // A failed load leaves the cache empty, so the next call tries the image again.
    if (kept) return kept;
    kept = ui::Image::imageNamed(name);
    if (kept) kept->setAccessibilityLabel(ui::localizedString(label));
    return kept;
}

}  // namespace

BookMarkManager& BookMarkManager::sharedManager() {
    // The instance is never deleted, so the reference stays valid until the process ends.
    static BookMarkManager* const instance = new BookMarkManager();
    return *instance;
}

BookMarkManager::BookMarkManager()
    : bookMarkItemsArray_(std::make_shared<BookMarkList>()),
      bookMarkFolderItemsArray_(
          std::make_shared<std::vector<std::shared_ptr<BookMarkFolderItem>>>()) {
    loadPlistsFromDisk();
}

void BookMarkManager::resetForTesting() {
    bookMarkItemsArray_->clear();
    bookMarkFolderItemsArray_->clear();
    bookmarkLargeFolderImage_.reset();
    bookmarkFolderImage_.reset();
    bookmarkFileImage_.reset();
    canSavePlistFlag_ = false;
    // A fresh notice, so no earlier write outcome carries over into the next test.
    saveFailureNotice_ = SaveFailureNotice(kStoreName);
    loadPlistsFromDisk();
}

// --- The file ---

void BookMarkManager::loadPlistsFromDisk() {
    const auto elements = readStoreFile(kFileName);
    // A missing or unreadable file leaves the lists as they are, which is empty on first load.
    if (!elements) return;
    bookMarkItemsArray_->clear();
    bookMarkFolderItemsArray_->clear();
    // Top-level folders have level 1 and no parent, matching createFolder.
    loadBookMarksItemFromArray(*elements, *bookMarkItemsArray_, 1, nullptr);
}

// Folders join the flat list before their contents, which gives its pre-order.
void BookMarkManager::loadBookMarksItemFromArray(
    const fnd::Value::Array& elements, BookMarkList& target, int indentationLevel,
    const std::shared_ptr<BookMarkFolderItem>& parent) {
    for (const auto& element : elements) {
        // Elements that are not dictionaries are skipped.
        if (!element.isDictionary()) continue;
        const std::string name = element["name"].stringValue();
        if (element["isFolder"].boolValue()) {
            auto folder = std::make_shared<BookMarkFolderItem>();
            folder->setParentFolder(parent);
            folder->setIndentationLevel(indentationLevel);
            folder->setName(name);
            bookMarkFolderItemsArray_->push_back(folder);
            if (const auto* children = element["bookMarkItemsArray"].array())
                loadBookMarksItemFromArray(*children, *folder->bookMarkItemsArray(),
                                           indentationLevel + 1, folder);
            // Because the folder is appended to its own list only after its children load, the
            // root list keeps the file's order.
            target.push_back(folder);
        } else {
            auto item = std::make_shared<BookMarkItem>();
            item->setParentFolder(parent);
            item->setName(name);
            item->setLink(element["link"].stringValue());
            target.push_back(item);
        }
    }
}

fnd::Value::Array BookMarkManager::arrayFromItems(const BookMarkList& items) {
    fnd::Value::Array array;
    array.reserve(items.size());
    for (const auto& node : items) {
        // Empty names, links and child lists are left out; isFolder is written for every node.
        fnd::Value::Dictionary element{{"isFolder", node->isFolder()}};
        if (!node->name().empty()) element["name"] = node->name();
        if (node->isFolder()) {
            const auto& children =
                *static_cast<const BookMarkFolderItem&>(*node).bookMarkItemsArray();
            if (!children.empty()) element["bookMarkItemsArray"] = arrayFromItems(children);
        } else if (const auto& link = static_cast<const BookMarkItem&>(*node).link();
                   !link.empty()) {
            element["link"] = link;
        }
        array.emplace_back(std::move(element));
    }
    return array;
}

void BookMarkManager::savePlistsToDisk() {
    if (!canSavePlistFlag_) return;
    // Cleared before the write, so a second save with no edit in between writes nothing.
    canSavePlistFlag_ = false;
    const auto failure = writeStoreFile(kFileName, arrayFromItems(*bookMarkItemsArray_));
    // A failed write is tried again at the next save, the old file kept meanwhile.
    if (failure) canSavePlistFlag_ = true;
    // The notice is told the outcome of every write, success included.
    saveFailureNotice_.written(failure);
}

// Each edit reaches the file before the next event: a crash or a kill loses none.
void BookMarkManager::saveEdit() {
    canSavePlistFlag_ = true;
    savePlistsToDisk();
}

// --- Images ---

std::shared_ptr<ui::Image> BookMarkManager::getBookmarkLargeFolderImage() {
    return imageOnce(bookmarkLargeFolderImage_, "Folder@2x.png", "Folder");
}

std::shared_ptr<ui::Image> BookMarkManager::getBookmarkFolderImage() {
    return imageOnce(bookmarkFolderImage_, "Folder.png", "Folder");
}

std::shared_ptr<ui::Image> BookMarkManager::getBookmarkFileImage() {
    return imageOnce(
        bookmarkFileImage_,
        UtilitiesManager::sharedInstance().is_iPad() ? "Bookmark_file.png" : "Bookmark.png",
        "Page");
}

// --- Edits ---

BookMarkList& BookMarkManager::listOf(const std::shared_ptr<BookMarkFolderItem>& folder) {
    // A null folder means the top level.
    return folder ? *folder->bookMarkItemsArray() : *bookMarkItemsArray_;
}

void BookMarkManager::addLinkToBookMarksLinkTitle(const std::string& link,
                                                  const std::string& title) {
    // A new bookmark goes at the end of the top level.
    addBookMark(std::make_shared<BookMarkItem>(), title, link, nullptr);
}

void BookMarkManager::addBookMark(const std::shared_ptr<BookMarkItem>& item, std::string name,
                                  std::string link,
                                  const std::shared_ptr<BookMarkFolderItem>& folder) {
    // The name is often a page's title: what XML cannot hold reads as a space.
    item->setName(fnd::replacingCharactersXmlCannotHold(name, " "));
    item->setLink(std::move(link));
    item->setParentFolder(folder);
    // Appended at the end of its folder, with no check for an equal link already there.
    listOf(folder).push_back(item);
    saveEdit();
}

bool BookMarkManager::createFolder(const std::shared_ptr<BookMarkFolderItem>& folder,
                                   std::string name,
                                   const std::shared_ptr<BookMarkFolderItem>& parent) {
    canSavePlistFlag_ = true;
    // An empty name adds nothing and returns false.
    if (name.empty()) return false;
    folder->setName(std::move(name));
    folder->setParentFolder(parent);
    // The depth is the parent's plus one, so a folder under a level 2 folder gets level 3.
    folder->setIndentationLevel(parent ? parent->indentationLevel() + 1 : 1);
    listOf(parent).push_back(folder);
    auto& folders = *bookMarkFolderItemsArray_;
    const auto at = std::find(folders.begin(), folders.end(), parent);
    // The new folder lands right after its parent in the flat list. It goes at the end when there
    // is no parent or the parent is not found.
    folders.insert(parent && at != folders.end() ? at + 1 : folders.end(), folder);
    saveEdit();
    return true;
}

void BookMarkManager::renameFolder(BookMarkFolderItem& folder, const std::string& name) {
    canSavePlistFlag_ = true;
    // An empty or unchanged name saves nothing.
    if (name.empty() || name == folder.name()) return;
    folder.setName(name);
    saveEdit();
}

void BookMarkManager::changeBookMark(const std::shared_ptr<BookMarkItem>& item,
                                     const std::string& name, const std::string& link,
                                     const std::shared_ptr<BookMarkFolderItem>& folder) {
    // An empty name or link keeps the old value.
    if (!name.empty() && name != item->name()) item->setName(name);
    if (!link.empty() && link != item->link()) item->setLink(link);
    // Only a change of folder moves the item: it is removed from the old list by identity and
    // appended to the new one. Within the same folder it keeps its place.
    if (const auto holder = item->parentFolder(); holder != folder) {
        auto& old = listOf(holder);
        old.erase(std::remove(old.begin(), old.end(), item), old.end());
        item->setParentFolder(folder);
        listOf(folder).push_back(item);
    }
    saveEdit();
}

void BookMarkManager::moveItem(BookMarkList& list, std::size_t from, std::size_t to) {
    // Indexes out of range change nothing.
    if (from >= list.size() || to >= list.size()) return;
    canSavePlistFlag_ = true;
    if (from == to) return;
    auto item = list[from];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    // Erasing first shifts the later items, so to counts in the shortened list: [A, B, C] from 0
    // to 2 gives [B, C, A].
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
    saveEdit();
}

// Subfolders leave the flat list before their folder.
void BookMarkManager::forgetFolderTree(const BookMarkFolderItem& folder) {
    for (const auto& child : *folder.bookMarkItemsArray())
        if (child->isFolder()) forgetFolderTree(static_cast<const BookMarkFolderItem&>(*child));
    auto& folders = *bookMarkFolderItemsArray_;
    // Matched by address, so two folders with equal names stay distinct.
    std::erase_if(folders, [&](const auto& f) { return f.get() == &folder; });
}

bool BookMarkManager::deleteItem(BookMarkList& list, std::size_t index) {
    if (index >= list.size()) return false;
    // The copy keeps the node alive while its subtree is walked and through the erase.
    const auto item = list[index];
    if (item->isFolder()) forgetFolderTree(static_cast<const BookMarkFolderItem&>(*item));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    saveEdit();
    return true;
}

}  // namespace corvanella
