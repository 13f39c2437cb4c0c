#include "browser/store/BookMarkItems.h"

namespace corvanella {

void BookMarkItem::resetAllValuesToDefault() {
    parentFolder_.reset();
    name_.clear();
    link_.clear();
}

void BookMarkItem::replaceDataByDataFromItem(const BookMarkItem& other) {
    parentFolder_ = other.parentFolder_;
    name_ = other.name_;
    link_ = other.link_;
}

BookMarkFolderItem::~BookMarkFolderItem() {
    if (bookMarkItemsArray_) bookMarkItemsArray_->clear();
}

void BookMarkFolderItem::resetAllValuesToDefault() {
    parentFolder_.reset();
    name_.clear();
    indentationLevel_ = -1;
    bookMarkItemsArray_ = std::make_shared<BookMarkList>();
}

void BookMarkFolderItem::replaceDataByDataFromItem(const BookMarkFolderItem& other) {
    parentFolder_ = other.parentFolder_;
    name_ = other.name_;
    indentationLevel_ = other.indentationLevel_;
    bookMarkItemsArray_ = other.bookMarkItemsArray_;
}

}  // namespace corvanella
