#include "Mac/Daemon/clipboard/TPCapturedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPFreezeJob.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPStagingFolders.h"
#include "Mac/Daemon/clipboard/TPUtils.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
constexpr const char* kTag = "Pasteboard";

std::optional<TPCapturedSubItem> describe(const fs::path& path, std::string name) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  TPCapturedSubItem item;
  item.itemName = std::move(name);
  item.lastModified = std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec));
  item.posixPermissions = st.st_mode & 07777;
  if (S_ISLNK(st.st_mode)) {
    std::error_code error;
    item.isFolder = true;
    item.symlinkDestination = fs::read_symlink(path, error).string();
  } else if (S_ISDIR(st.st_mode)) {
    item.isFolder = true;
  } else if (S_ISREG(st.st_mode)) {
    item.sizeInBytes = static_cast<std::uint64_t>(st.st_size);
  } else {
    return std::nullopt;  // devices, sockets and pipes are not carried
  }
  return item;
}

Json headerEntryOf(const TPCapturedSubItem& item) {
  Json entry{{kTPHeaderIsFolder, item.isFolder},
             {kTPHeaderName, item.itemName},
             {kTPHeaderSize, item.isFolder ? 0 : item.sizeInBytes},
             {kTPHeaderLastModifiedDate, TPUtils::ISO8601FromDate(item.lastModified)},
             {kTPHeaderPosixPermissions, item.posixPermissions}};
  if (item.symlinkDestination) entry[kTPHeaderSymlinkDestination] = *item.symlinkDestination;
  return entry;
}

}  // namespace

std::optional<TPCapturedFile> TPCapturedFile::capture(const std::string& path) {
  auto root = describe(path, fs::path(path).filename().string());
  if (!root) {
    corv::trace(kTag, 0, "Failed to get attributes of %s", path.c_str());
    return std::nullopt;
  }
  TPCapturedFile file;
  file.filePath_ = path;
  file.root_ = std::move(*root);
  return file;
}

bool TPCapturedFile::freeze(TPStagingFolders& staging) {
  if (frozen_) return true;
  const auto folder = staging.freshFolder();
  return folder && freezeInto(*folder);
}

bool TPCapturedFile::freezeInto(const std::string& folder, TPFreezeProgress* progress) {
  if (frozen_) return true;
  frozenFolder_ = folder;
  const fs::path copy = fs::path(folder) / root_.itemName;
  const auto counted = [progress](const TPCapturedSubItem& entry) {
    if (!progress) return true;
    ++progress->items;
    progress->bytes += entry.isFolder ? 0 : entry.sizeInBytes;
    return !progress->cancelled;
  };
  auto now = describe(filePath_, root_.itemName);
  if (!now) {
    corv::trace(kTag, 0, "Capture: failed to get attributes of %s", filePath_.c_str());
    return false;
  }
  if (!root_.isFolder) {
    root_ = *now;
    root_.sizeInBytes = TPUtils::copyFileContentsFrom(filePath_, copy.string());
    root_.cachedPath = copy.string();
    sizeInBytes_ = root_.sizeInBytes;
    counted(root_);
  } else if (!root_.symlinkDestination) {
    TPUtils::ensureFolderExists(copy.string());
    std::error_code error;
    for (fs::recursive_directory_iterator it(filePath_, fs::directory_options::skip_permission_denied, error), end;
         it != end; it.increment(error)) {
      if (error) break;
      const std::string name = fs::relative(it->path(), filePath_, error).string();
      auto entry = describe(it->path(), name);
      if (!entry) {
        corv::trace(kTag, 0, "Capture: left out %s", it->path().c_str());
        continue;
      }
      if (!entry->isFolder) {
        entry->cachedPath = (copy / name).string();
        entry->sizeInBytes = TPUtils::copyFileContentsFrom(it->path().string(), entry->cachedPath);
        sizeInBytes_ += entry->sizeInBytes;
      }
      const bool goOn = counted(*entry);
      subItems_[name] = std::move(*entry);
      if (!goOn) return false;
    }
  }
  frozen_ = true;
  return true;
}

void TPCapturedFile::addHintFields(Json& entry) const {
  entry[kTPHintIsFolder] = root_.isFolder;
  entry[kTPHintName] = root_.itemName;
}

void TPCapturedFile::addHeaderFields(Json& entry) const {
  Json root = headerEntryOf(root_);
  for (auto& [key, value] : root.items())
    if (key != kTPHeaderSize) entry[key] = value;
  if (!root_.isFolder) return;
  Json items = Json::array();
  for (const auto& [name, item] : subItems_) items.push_back(headerEntryOf(item));
  entry[kTPHeaderFolderItems] = std::move(items);
}

std::shared_ptr<TPMessage> TPCapturedFile::dataForRequest(const TPMessage& request) const {
  const std::string name = request.text(kTPDataName);
  const TPCapturedSubItem* item = &root_;
  if (root_.isFolder) {
    auto found = subItems_.find(name);
    item = found == subItems_.end() || found->second.isFolder ? nullptr : &found->second;
  }
  if (!item) {
    std::string text = "I don't know about file >" + name + "<!";
    return TPUtils::messageForProblem(text, &request);
  }
  const std::uint64_t offset = request.number(kTPDataOffset);
  std::string bytes;
  const int fd = open(item->cachedPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && offset < item->sizeInBytes) {
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kTPDataChunkSize, item->sizeInBytes - offset)));
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  if (fd >= 0) close(fd);
  Json answer{{kTPWhatIsThis, kTPPasteboardData},
              {kTPDataItemIndex, request.number(kTPDataItemIndex)},
              {kTPDataMimeType, "file"},
              {kTPDataOffset, offset}};
  if (root_.isFolder) answer[kTPDataName] = name;
  return TPMessage::messageWithJson(std::move(answer), std::move(bytes));
}

}  // namespace tp
