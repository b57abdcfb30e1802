/*
 * Unpacks a zip from an open descriptor into a folder and then finds the one program to run in it.
 * unpack() streams each entry from a libarchive reader to a disk writer, checking and rewriting
 * its paths on the way; findProgram() works afterwards on the folder alone. An error in unpack()
 * stops at that entry and leaves the earlier ones on disk, so the folder is usable only after it
 * returned true.
 */
#include "CorvMgrUpdater/PayloadArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "CorvMgrUpdater/UpdaterLog.h"

namespace purvek {
namespace {

using updater::kJobTag;

using ArchiveReader = std::unique_ptr<archive, int (*)(archive*)>;
using ArchiveWriter = std::unique_ptr<archive, int (*)(archive*)>;

// Entries are written below the folder's absolute path, so libarchive's own refusal of
// absolute names would refuse them all: unpack() refuses absolute names and ".." as the
// archive gives them, and libarchive checks the placed paths for ".." and links again.
// Without ARCHIVE_EXTRACT_OWNER no owner and no set-id bit is taken over.
constexpr int kExtractFlags = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                              ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_NO_OVERWRITE;

// libarchive may have no text for an error, and building a std::string from null is undefined.
std::string errorOf(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "unknown archive error";
}

// lstat does not follow links, so a symbolic link to a regular file does not count as one.
bool isRegularFile(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isFolder(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// An error can leave the list cut short, so callers have to look at error before they trust the
// names or their number.
std::vector<std::string> entriesOf(const std::filesystem::path& folder, std::error_code& error) {
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

// Copies the entry's data; false with the reason.
bool copyData(archive* reader, archive* writer, std::string& error) {
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return true;
    if (status < ARCHIVE_OK) {
      error = errorOf(reader);
      return false;
    }
    // The block's own offset is handed on, so gaps in a sparse entry stay where they belong.
    if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_OK) {
      error = errorOf(writer);
      return false;
    }
  }
}

}  // namespace

bool PayloadArchive::unpack(int fd, const std::filesystem::path& folder, std::string& error) {
  // Reading begins at the descriptor's current position, which an earlier reader may have moved.
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    error = "the payload cannot be read from its start";
    return false;
  }
  // The deleters free both handles on each early return below.
  ArchiveReader reader(archive_read_new(), &archive_read_free);
  ArchiveWriter writer(archive_write_disk_new(), &archive_write_free);
  if (!reader || !writer) {
    error = "out of memory";
    return false;
  }
  archive_read_support_format_zip(reader.get());
  archive_write_disk_set_options(writer.get(), kExtractFlags);
  if (archive_read_open_fd(reader.get(), fd, 64 * 1024) != ARCHIVE_OK) {
    error = errorOf(reader.get());
    return false;
  }
  const std::string prefix = folder.string() + "/";
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // ARCHIVE_EOF is positive and handled above; warnings are negative like errors, so a mere
    // warning also ends the unpacking.
    if (status < ARCHIVE_OK) {
      error = errorOf(reader.get());
      return false;
    }
    const char* name = archive_entry_pathname(entry);
    // A name libarchive cannot supply becomes empty and is refused by the next check.
    const std::string entryName = name ? name : "";
    if (entryName.empty() || entryName.front() == '/') {
      error = "the archive names an absolute path: " + entryName;
      return false;
    }
    const std::filesystem::path relative(entryName);
    // Compares whole path parts: "a/../b" is refused while a file called "a..b" passes.
    for (const auto& part : relative)
      if (part == "..") {
        error = "the archive names a path outside its folder: " + entryName;
        return false;
      }
    // Without the folder in front, the writer would place the entry below the process's working
    // directory. "Vexa.app/Contents" for the folder "/tmp/x" becomes "/tmp/x/Vexa.app/Contents".
    archive_entry_set_pathname(entry, (prefix + entryName).c_str());
    // A hard link names another entry of the archive, so its target needs the same prefix to be
    // found. The test is stricter than the one for names: any ".." in the text refuses it, even
    // within "a..b".
    if (const char* link = archive_entry_hardlink(entry)) {
      const std::string target = link;
      if (target.empty() || target.front() == '/' || target.find("..") != std::string::npos) {
        error = "the archive links outside its folder: " + entryName;
        return false;
      }
      archive_entry_set_hardlink(entry, (prefix + target).c_str());
    }
    archive_entry_set_uid(entry, ::geteuid());
    archive_entry_set_gid(entry, ::getegid());
    if (archive_write_header(writer.get(), entry) < ARCHIVE_OK) {
      error = errorOf(writer.get());
      return false;
    }
    if (archive_entry_size(entry) > 0 && !copyData(reader.get(), writer.get(), error)) return false;
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_OK) {
      error = errorOf(writer.get());
      return false;
    }
  }
  // Closing sets the folder rights and times that were put off until their contents were written,
  // so it can still fail after the last entry.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    error = errorOf(writer.get());
    return false;
  }
  return true;
}

std::filesystem::path PayloadArchive::findProgram(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::string> bundles;
  // The length test drops an entry called just ".app", which would leave an empty program name.
  for (const std::string& name : entriesOf(folder, error))
    if (name.size() > 4 && name.ends_with(".app")) bundles.push_back(name);
  // Has to come before the count, as a listing cut short could show one bundle where there are
  // several.
  if (error) {
    corv::trace(kJobTag, 0, "Purvek::UnarchivedPayloadPath - listing %s failed - error: %s", folder.c_str(),
                error.message().c_str());
    return {};
  }
  // A folder without any bundle ends here too, with no names logged.
  if (bundles.size() != 1) {
    corv::trace(kJobTag, 0, "Multiple executables within a zip:");
    for (const std::string& name : bundles) corv::trace(kJobTag, 0, " --- file %s", name.c_str());
    return {};
  }
  const std::filesystem::path bundle = folder / bundles.front();
  if (!isFolder(bundle)) {
    corv::trace(kJobTag, 0, "Purvek::UnarchivedPayloadPath - %s is no folder", bundle.c_str());
    return {};
  }
  corv::trace(kJobTag, 2, "Corvane Updater: Unarchived file %s", bundle.c_str());
  const std::filesystem::path programs = bundle / "Contents" / "MacOS";
  // Cuts the four characters of ".app": "Vexa.app" gives the program name "Vexa".
  const std::filesystem::path named = programs / bundles.front().substr(0, bundles.front().size() - 4);
  if (isRegularFile(named)) return named;
  // A missing or linked MacOS folder gives an empty list, which falls through to the empty result
  // below.
  const std::vector<std::string> candidates = isFolder(programs) ? entriesOf(programs, error) : std::vector<std::string>{};
  if (!error && candidates.size() == 1 && isRegularFile(programs / candidates.front()))
    return programs / candidates.front();
  corv::trace(kJobTag, 0, "Purvek::UnarchivedPayloadPath - %s holds no single program (%zu entries)",
              programs.c_str(), candidates.size());
  return {};
}

}  // namespace purvek
