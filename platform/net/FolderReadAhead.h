#pragma once
// A folder's entries with their attributes, read a batch ahead on a thread of its own while the
// caller writes out the batch before, so that a long listing's file-system calls overlap its
// formatting and sending. Entries come in the order the folder gives them. A folder of one
// batch is read on the caller's thread, and only a few read-aheads run at once in the process:
// beyond them, listings read in place, so clients cannot make the server start threads at will.
//
// Threads: one caller at a time; the destructor stops the reading thread and waits for it.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/DocumentRoot.h"

namespace platform::net {

class FolderReadAhead {
  public:
    using Entry = DocumentRoot::FolderReader::Entry;

    explicit FolderReadAhead(DocumentRoot::FolderReader reader);
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead&) = delete;
    FolderReadAhead& operator=(const FolderReadAhead&) = delete;

    // The next entries; empty once all have come.
    std::vector<Entry> nextBatch();
    // The folder being read, for reaching entries by name.
    int folderDescriptor() const { return folder_; }

  private:
    std::vector<Entry> readBatch();
    void readAhead();

    DocumentRoot::FolderReader reader_;  // the reading thread's alone while it runs
    int folder_;
    bool started_ = false;
    bool inPlace_ = false;
    bool endReached_ = false;  // in place: the folder has no more entries
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Entry>> batches_;
    bool finished_ = false;  // the reading thread has read them all
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform::net
