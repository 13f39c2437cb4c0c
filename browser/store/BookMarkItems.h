#pragma once
// The records of the bookmark tree: a bookmark and a folder, held in child lists shared by the
// store and the screens that edit them in place. A record is owned by the one list that holds
// it; its parent is a back reference. Main thread only.

#include <memory>
#include <string>
#include <vector>

namespace corvanella {

class BookMarkFolderItem;

// What a child list holds: folders and bookmarks mixed, in display order.
class BookMarkNode {
  public:
    virtual ~BookMarkNode() = default;
    virtual bool isFolder() const = 0;

    std::shared_ptr<BookMarkFolderItem> parentFolder() const { return parentFolder_.lock(); }
    void setParentFolder(const std::shared_ptr<BookMarkFolderItem>& folder) {
        parentFolder_ = folder;
    }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

  protected:
    std::weak_ptr<BookMarkFolderItem> parentFolder_;
    std::string name_;
};

using BookMarkList = std::vector<std::shared_ptr<BookMarkNode>>;

class BookMarkItem : public BookMarkNode {
  public:
    BookMarkItem() { resetAllValuesToDefault(); }
    bool isFolder() const override { return false; }

    const std::string& link() const { return link_; }
    void setLink(std::string link) { link_ = std::move(link); }

    void resetAllValuesToDefault();
    void replaceDataByDataFromItem(const BookMarkItem& other);

  private:
    std::string link_;
};

class BookMarkFolderItem : public BookMarkNode {
  public:
    BookMarkFolderItem() { resetAllValuesToDefault(); }
    ~BookMarkFolderItem() override;
    bool isFolder() const override { return true; }

    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level) { indentationLevel_ = level; }
    // Never null; shared with the screens that show the folder.
    const std::shared_ptr<BookMarkList>& bookMarkItemsArray() const { return bookMarkItemsArray_; }

    void resetAllValuesToDefault();
    // The child list is shared with `other`, not copied.
    void replaceDataByDataFromItem(const BookMarkFolderItem& other);

  private:
    int indentationLevel_ = -1;
    std::shared_ptr<BookMarkList> bookMarkItemsArray_;
};

}  // namespace corvanella
