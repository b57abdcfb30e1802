/*
 * Builds one received file or folder in a staging path and copies it as it grows into the places
 * where it is being pasted. A header empties the staging path and sets up an entry for the root
 * and each accepted path below it; every later step works from that table. Data is then pulled in
 * order: the next request names the first file still short of its size, and the answering chunk
 * must continue exactly where that file stands. Ending the transfer sets dates and permissions and
 * answers the waiting replies with the staged path, or with nothing if bytes are missing.
 */
#include "Mac/Daemon/clipboard/TPSourceItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPStagingFolders.h"
#include "Mac/Daemon/clipboard/TPUtils.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
constexpr const char* kTag = "Pasteboard/Item";

// The components of a relative path; nullopt when one is empty, "." or "..", or the path
// is absolute.
std::optional<std::vector<std::string>> componentsOf(const std::string& name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // A doubled or trailing slash yields an empty part, so "a//b" and "a/" are refused, while
    // "a/b" gives "a" and "b".
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    parts.push_back(std::move(part));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

// Writes all of `chunk` at `offset` into the existing file at `path`.
bool writeAt(const std::string& path, const std::string& chunk, std::uint64_t offset) {
  // Without O_CREAT a file that has gone missing is a failure, not a new file with a hole before
  // `offset`.
  const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  bool written = fd >= 0;
  std::size_t done = 0;
  // pwrite may take fewer bytes than asked, so the loop goes on from `done`; a result of 0 counts
  // as failure, or the loop might never end.
  while (written && done < chunk.size()) {
    const ssize_t n = pwrite(fd, chunk.data() + done, chunk.size() - done, static_cast<off_t>(offset + done));
    if (n <= 0) written = false;
    else done += static_cast<std::size_t>(n);
  }
  if (fd >= 0) close(fd);
  return written;
}

void setDateAndPermissions(const std::string& path, std::chrono::system_clock::time_point date,
                           std::uint32_t permissions, bool link) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  // chmod follows links and would change the target's permissions, so a link gets only its own
  // date.
  if (!link) chmod(path.c_str(), permissions & 0777);
}

}  // namespace

// `name` must be a single path component, which isSafeRootName tests: the joined path is deleted
// recursively at each header.
TPSourceItem::TPSourceItem(std::uint64_t itemIndex, std::string name, bool isFolder, std::string stagingFolder)
    : TPGenericItem(itemIndex, "file"), isFolder_(isFolder), stagedPath_(stagingFolder + "/" + name) {}

bool TPSourceItem::isSafeRootName(const std::string& name) {
  auto parts = componentsOf(name);
  return parts && parts->size() == 1;
}

// The root entry has an empty name and stands for `root` itself, so a single file and a folder's
// top level need no separate handling.
std::string TPSourceItem::pathIn(const std::string& root, const Entry& entry) {
  return entry.name.empty() ? root : root + "/" + entry.name;
}

void TPSourceItem::receivedHeader(const Json& typeEntry) {
  entries_.clear();
  complete_ = false;
  writeFailures_ = 0;
  Entry root;
  root.isFolder = isFolder_;
  // A folder counts as 0 bytes, so no data is ever requested for it.
  root.size = isFolder_ ? 0 : numberOf(typeEntry, kTPHeaderSize);
  root.lastModified = lastModified(typeEntry);
  root.permissions = posixPermissions(typeEntry) & 0777;
  std::error_code error;
  fs::remove_all(stagedPath_, error);  // what an earlier, aborted transfer left
  if (isFolder_) {
    if (!makePrivateFolder(stagedPath_)) {
      corv::trace(kTag, 0, "Cannot make the folder %s", stagedPath_.c_str());
      return;
    }
  } else {
    TPUtils::ensureFileExists(stagedPath_);
  }
  entries_.push_back(root);
  // Set before the entries below are read, because an empty folder is already a complete copy.
  headerReceived_ = true;
  if (!isFolder_ || !typeEntry.contains(kTPHeaderFolderItems) || !typeEntry.at(kTPHeaderFolderItems).is_array()) return;

  // Parents before their entries, so that a link is known before anything below it.
  std::vector<Entry> below;
  for (const Json& item : typeEntry.at(kTPHeaderFolderItems)) {
    Entry entry;
    entry.name = textOf(item, kTPHeaderName);
    entry.isFolder = item.is_object() && item.contains(kTPHeaderIsFolder) && item.at(kTPHeaderIsFolder).is_boolean() &&
                     item.at(kTPHeaderIsFolder).get<bool>();
    if (item.is_object() && item.contains(kTPHeaderSymlinkDestination) && item.at(kTPHeaderSymlinkDestination).is_string())
      entry.symlinkTo = item.at(kTPHeaderSymlinkDestination).get<std::string>();
    entry.size = entry.isFolder ? 0 : numberOf(item, kTPHeaderSize);
    entry.lastModified = lastModified(item);
    entry.permissions = posixPermissions(item) & 0777;
    below.push_back(std::move(entry));
  }
  // Ordering by the number of slashes puts "a" (0) before "a/b" (1) and "a/b/c" (2); entries of
  // equal depth keep the header's order.
  std::stable_sort(below.begin(), below.end(), [](const Entry& a, const Entry& b) {
    return std::count(a.name.begin(), a.name.end(), '/') < std::count(b.name.begin(), b.name.end(), '/');
  });
  std::set<std::string> links, made;
  for (Entry& entry : below) {
    auto parts = componentsOf(entry.name);
    bool safe = parts.has_value() && !made.count(entry.name);
    if (safe) {
      // No entry is made through a link the header itself puts there.
      std::string prefix;
      // For "a/b/c" both "a" and "a/b" must have been made already and be no links. An entry whose
      // parent is absent or was left out is therefore left out too.
      for (std::size_t i = 0; i + 1 < parts->size() && safe; ++i) {
        prefix += (i ? "/" : "") + (*parts)[i];
        safe = !links.count(prefix) && made.count(prefix);
      }
    }
    if (!safe) {
      corv::trace(kTag, 0, "Left out the entry >%s<: its name does not stay inside the copied folder", entry.name.c_str());
      continue;
    }
    const std::string path = pathOf(entry);
    bool ok;
    // The link test comes first, so an entry marked as both link and folder becomes a link and
    // nothing is placed below it.
    if (entry.symlinkTo) {
      ok = TPUtils::createLinkAt(path, *entry.symlinkTo);
      links.insert(entry.name);
    } else if (entry.isFolder) {
      ok = makePrivateFolder(path);
    } else {
      // O_EXCL refuses a path that exists, such as a name differing only in case on a volume that
      // ignores case. The header's permissions wait until finalize, since a read-only file could
      // not be reopened for each chunk.
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      ok = fd >= 0;
      if (fd >= 0) close(fd);
    }
    if (!ok) {
      corv::trace(kTag, 0, "Cannot stage the entry >%s<", entry.name.c_str());
      continue;
    }
    // The name must be recorded before the move below empties the entry.
    made.insert(entry.name);
    entries_.push_back(std::move(entry));
  }
}

// Asking again before a chunk has arrived gives the same request, as only receivedData moves
// `received` forward. Empty files are never requested. nullptr also comes back when there are no
// entries, which is why end() checks for the header as well.
std::shared_ptr<TPMessage> TPSourceItem::nextRequestDataMessage() const {
  for (const Entry& entry : entries_) {
    if (entry.isFolder || entry.symlinkTo || entry.received >= entry.size) continue;
    Json request{{kTPWhatIsThis, kTPPasteboardRequestData},
                 {kTPDataItemIndex, itemIndex()},
                 {kTPDataMimeType, mimeType()},
                 {kTPDataOffset, entry.received}};
    if (isFolder_) request[kTPDataName] = entry.name;
    return TPMessage::messageWithJson(std::move(request));
  }
  return nullptr;
}

bool TPSourceItem::receivedData(const TPMessage& data) {
  const std::string name = isFolder_ ? data.text(kTPDataName) : std::string();
  auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.name == name && !e.isFolder && !e.symlinkTo;
  });
  if (entry == entries_.end()) return true;  // not one of this item's files: dropped
  const std::string& chunk = data.binary() ? *data.binary() : std::string();
  const std::uint64_t offset = data.number(kTPDataOffset);
  // Subtracting keeps the check free of overflow, as `received` never exceeds `size`. With 60 of
  // 100 bytes received, the chunk must start at 60 and hold at most 40 bytes.
  if (offset != entry->received || chunk.size() > entry->size - entry->received) {
    corv::trace(kTag, 0, "A chunk of %zu bytes at offset %llu of >%s< does not follow the %llu bytes received of %llu",
                chunk.size(), static_cast<unsigned long long>(offset), name.c_str(),
                static_cast<unsigned long long>(entry->received), static_cast<unsigned long long>(entry->size));
    return false;
  }
  if (!writeAt(pathOf(*entry), chunk, offset)) {
    // The next request asks for the same bytes again; a few failures in a row end it.
    corv::trace(kTag, 0, "Could not write a chunk of >%s< into %s", name.c_str(), pathOf(*entry).c_str());
    return ++writeFailures_ < kMaxWriteFailures;
  }
  writeFailures_ = 0;
  // Moved forward only after the staged write succeeded, and before updateProgress, which sums
  // these counts.
  entry->received += chunk.size();
  for (const std::string& instance : pastingNow_) {
    // The staged copy decides whether the transfer goes on; a failed write into a pasted copy is
    // only traced.
    if (!writeAt(pathIn(instance, *entry), chunk, offset))
      corv::trace(kTag, 0, "!!! Can't write to >%s<!!!!", pathIn(instance, *entry).c_str());
    updateProgress(instance);
  }
  return true;
}

void TPSourceItem::updateProgress(const std::string& instance) const {
  const std::uint64_t total = totalSize();
  // A total of 0 would divide by zero below; otherwise 30 of 120 bytes are shown as 0.25.
  if (!fileManagerProgress_ || total == 0) return;
  // The end clears it.
  if (const std::uint64_t done = copied(); done < total)
    fileManagerProgress_->setProgress(static_cast<float>(done) / static_cast<float>(total), instance);
}

// Brings a new paste level with the staged copy, then adds it to the list that receivedData writes
// to. No chunk may arrive between the two steps, or the pasted file would miss it. Folders are
// made before their contents because entries_ holds parents first.
void TPSourceItem::activatePasteInstance(const std::string& path) {
  corv::trace(kTag, 2, "Activating Paste Item at %s", path.c_str());
  for (const Entry& entry : entries_) {
    const std::string to = pathIn(path, entry);
    bool ok = true;
    if (entry.symlinkTo) ok = TPUtils::createLinkAt(to, *entry.symlinkTo);
    else if (entry.isFolder) TPUtils::ensureFolderExists(to);
    else TPUtils::copyFileContentsFrom(pathOf(entry), to);
    if (!ok) corv::trace(kTag, 0, "Cannot make >%s<", to.c_str());
  }
  corv::trace(kTag, 2, "Paste Item at %s has been activated, now queueing up for data...", path.c_str());
  pastingNow_.push_back(path);
  if (complete_) {
    corv::trace(kTag, 2, "Paste Item at %s has completed transfer... finalizing...", path.c_str());
    // end() has already run, so this paste must get its dates and permissions here.
    finalize(path);
    if (fileManagerProgress_) fileManagerProgress_->clearProgress(path);
  } else {
    if (fileManagerProgress_) fileManagerProgress_->setProgress(0, path);
    updateProgress(path);
  }
}

void TPSourceItem::removePasteInstance(const std::string& path) {
  // Progress is cleared only for a path that was listed and is still being filled; a complete item
  // has cleared it already. What was pasted at the path stays.
  if (std::erase(pastingNow_, path) && !complete_ && fileManagerProgress_) fileManagerProgress_->clearProgress(path);
}

void TPSourceItem::finalize(const std::string& root) const {
  // Deepest first, so that a folder's date is set after what was written inside it.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    setDateAndPermissions(pathIn(root, *it), it->lastModified, it->permissions, it->symlinkTo.has_value());
}

std::uint64_t TPSourceItem::totalSize() const {
  std::uint64_t total = 0;
  for (const Entry& entry : entries_) total += entry.size;
  return total;
}

std::uint64_t TPSourceItem::copied() const {
  std::uint64_t total = 0;
  for (const Entry& entry : entries_) total += entry.received;
  return total;
}

void TPSourceItem::end() {
  // With bytes still missing, the waiting pastes get nothing and the item stays incomplete.
  if (!headerReceived_ || nextRequestDataMessage()) {
    answerWaiting(std::nullopt);
    return;
  }
  // Dates and permissions are set before anyone is answered, so a reply never receives a
  // half-finished file.
  finalize(stagedPath_);
  for (const std::string& instance : pastingNow_) {
    finalize(instance);
    if (fileManagerProgress_) fileManagerProgress_->clearProgress(instance);
  }
  complete_ = true;
  answerWaiting(stagedPath_);
}

void TPSourceItem::abort() {
  // The staged bytes stay until a new header starts the copy again.
  for (Entry& entry : entries_) entry.received = 0;
  headerReceived_ = false;
  answerWaiting(std::nullopt);
}

void TPSourceItem::waitForData(clipboard::Reply reply) {
  // A complete item answers within this call; otherwise the reply is kept until end() or abort()
  // answers it.
  if (complete_) {
    reply(stagedPath_);
    return;
  }
  addWaiting(std::move(reply));
}

}  // namespace tp
