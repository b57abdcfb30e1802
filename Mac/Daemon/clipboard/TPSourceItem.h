#pragma once
// Another computer's file or folder offered on this clipboard. The header gives its size,
// date and permissions and, for a folder, every entry below it: folders and links are made
// in the pasteboard's staging folder at once, files are fetched one after another and
// written at their offsets; at the end dates and permission bits (masked with 0777) are
// set, and a paste gets the path of the staged copy. A paste destination that a paste
// coordinator activates gets what is staged so far at once and every later chunk as it
// comes, so that the pasted copy fills while the transfer runs.
//
// Names come from the other computer: an entry whose path is absolute, has an empty, "."
// or ".." component, or passes through a link entry is neither made nor requested.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPGenericItem.h"
#include "Platform/desktop/FileManagerProgress.h"

namespace tp {

class TPSourceItem : public TPGenericItem {
 public:
  // Chunks that cannot be written in a row before the transfer aborts.
  static constexpr int kMaxWriteFailures = 3;

  // `name` must be a plain name (isSafeRootName()); the copy is staged in `stagingFolder`.
  TPSourceItem(std::uint64_t itemIndex, std::string name, bool isFolder, std::string stagingFolder);

  // A name that stays inside the folder it is joined to: one component, not "." or "..".
  static bool isSafeRootName(const std::string& name);

  const std::string& stagedPath() const { return stagedPath_; }
  bool isFolder() const { return isFolder_; }

  void receivedHeader(const Json& typeEntry) override;
  bool receivedData(const TPMessage& data) override;
  std::shared_ptr<TPMessage> nextRequestDataMessage() const override;
  std::uint64_t totalSize() const override;
  std::uint64_t copied() const override;
  void end() override;
  void abort() override;
  void waitForData(clipboard::Reply reply) override;
  bool complete() const override { return complete_; }
  bool hasReceivedHeaders() const { return headerReceived_; }

  // A paste destination (a free path): the item is made there with its entries and the
  // bytes staged so far, then takes every chunk; its dates and permissions are set at the
  // end (at once when the transfer is complete already).
  void activatePasteInstance(const std::string& path);
  // The destination is no longer filled.
  void removePasteInstance(const std::string& path);
  // Destinations being filled.
  const std::vector<std::string>& pastingNow() const { return pastingNow_; }
  // Where the progress of the destinations goes; nullptr: nowhere.
  void setFileManagerProgress(std::shared_ptr<desktop::FileManagerProgress> progress) {
    fileManagerProgress_ = std::move(progress);
  }

 private:
  struct Entry {
    std::string name;  // below the root; empty for the root itself
    bool isFolder = false;
    std::optional<std::string> symlinkTo;
    std::uint64_t size = 0;
    std::uint64_t received = 0;
    std::chrono::system_clock::time_point lastModified;
    std::uint32_t permissions = 0;
  };
  std::string pathOf(const Entry& entry) const { return pathIn(stagedPath_, entry); }
  static std::string pathIn(const std::string& root, const Entry& entry);
  void finalize(const std::string& root) const;
  void updateProgress(const std::string& instance) const;

  bool isFolder_;
  std::string stagedPath_;
  std::vector<Entry> entries_;  // the root first, then what lies below a folder
  bool headerReceived_ = false;
  bool complete_ = false;
  int writeFailures_ = 0;
  std::vector<std::string> pastingNow_;
  std::shared_ptr<desktop::FileManagerProgress> fileManagerProgress_;
};

}  // namespace tp
