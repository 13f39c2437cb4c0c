#pragma once
// The bookmark store: the user's tree of folders and bookmarks, read from "bookmarks.plist" in
// the settings folder when first used and written back (atomically) when it changed, with a
// flat list of every folder in display order that the folder picker shows. The screens edit
// the tree in place through the edit operations below, each of which marks the store changed.
//
// Each edit is written at once, so that a crash or a kill loses none. A file that cannot be read
// gives an empty tree and is kept aside under another name (said in the log, StoreFile.h); a
// failed write says so on the screen and keeps the changed mark, so the next save tries again.
// Main thread only.

#include <memory>
#include <string>

#include "browser/store/BookMarkItems.h"
#include "core/util/SaveFailureNotice.h"
#include "platform/foundation/Value.h"

namespace platform::ui {
class Image;
}

namespace corvanella {

class BookMarkManager {
  public:
    static constexpr const char* kFileName = "bookmarks.plist";
    // What the store holds, as the user knows it.
    static constexpr const char* kStoreName = "Your bookmarks";

    static BookMarkManager& sharedManager();

    void loadPlistsFromDisk();
    // Writes the tree when it changed since the last write (or a write of it failed).
    void savePlistsToDisk();
    void addLinkToBookMarksLinkTitle(const std::string& link, const std::string& title);

    // Never null: the top-level list and every folder, both handed out for in-place reading.
    const std::shared_ptr<BookMarkList>& bookMarkItemsArray() const { return bookMarkItemsArray_; }
    const std::shared_ptr<std::vector<std::shared_ptr<BookMarkFolderItem>>>&
    bookMarkFolderItemsArray() const {
        return bookMarkFolderItemsArray_;
    }
    std::shared_ptr<platform::ui::Image> getBookmarkLargeFolderImage();
    std::shared_ptr<platform::ui::Image> getBookmarkFolderImage();
    std::shared_ptr<platform::ui::Image> getBookmarkFileImage();
    bool canSavePlistFlag() const { return canSavePlistFlag_; }
    void setCanSavePlistFlag(bool flag) { canSavePlistFlag_ = flag; }

    // --- The edits the screens make, each written at once ---
    // A new bookmark at the end of `folder`'s list (the top level when none).
    void addBookMark(const std::shared_ptr<BookMarkItem>& item, std::string name, std::string link,
                     const std::shared_ptr<BookMarkFolderItem>& folder);
    // A new folder at the end of `parent`'s list, listed right after `parent` among the
    // folders; answers false, adding nothing, for an empty name.
    bool createFolder(const std::shared_ptr<BookMarkFolderItem>& folder, std::string name,
                      const std::shared_ptr<BookMarkFolderItem>& parent);
    void renameFolder(BookMarkFolderItem& folder, const std::string& name);
    // New name and address where given and different; moved to the end of `folder`'s list
    // when `folder` is not the one holding it.
    void changeBookMark(const std::shared_ptr<BookMarkItem>& item, const std::string& name,
                        const std::string& link, const std::shared_ptr<BookMarkFolderItem>& folder);
    // Within one child list; indexes outside it change nothing.
    void moveItem(BookMarkList& list, std::size_t from, std::size_t to);
    // Removes the item at `index` of `list` (a folder with everything in it); answers whether
    // there was one.
    bool deleteItem(BookMarkList& list, std::size_t index);

    // The file's array for a list of items and everything in it.
    static platform::fnd::Value::Array arrayFromItems(const BookMarkList& items);

    // Tests: as made in the home and on the device then in place (the lists handed out stay
    // the same objects); nothing waits to be written.
    void resetForTesting();

  private:
    BookMarkManager();
    void saveEdit();
    void loadBookMarksItemFromArray(const platform::fnd::Value::Array& elements,
                                    BookMarkList& target, int indentationLevel,
                                    const std::shared_ptr<BookMarkFolderItem>& parent);
    BookMarkList& listOf(const std::shared_ptr<BookMarkFolderItem>& folder);
    void forgetFolderTree(const BookMarkFolderItem& folder);

    std::shared_ptr<BookMarkList> bookMarkItemsArray_;
    std::shared_ptr<std::vector<std::shared_ptr<BookMarkFolderItem>>> bookMarkFolderItemsArray_;
    std::shared_ptr<platform::ui::Image> bookmarkLargeFolderImage_;
    std::shared_ptr<platform::ui::Image> bookmarkFolderImage_;
    std::shared_ptr<platform::ui::Image> bookmarkFileImage_;
    bool canSavePlistFlag_ = false;
    SaveFailureNotice saveFailureNotice_{kStoreName};
};

}  // namespace corvanella
