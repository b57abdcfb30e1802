#pragma once
// How the gesture diagnostics keep their files: folders 0700, files 0600, each written to
// a temporary file in the same folder, flushed and renamed into place, so a writer that
// dies leaves no partial file under the final name.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace touch {

// A leading "~" (alone or before "/") becomes `home`; nothing else is expanded.
std::filesystem::path expandHome(std::string_view path, const std::filesystem::path& home);

// Creates the folder and its missing parents; the folders it creates are 0700. False when
// it is not a folder afterwards.
bool makePrivateFolder(const std::filesystem::path& folder);

// `path` lies below `folder` once both are made absolute and normal (no ".." escapes,
// symbolic links of existing parents resolved).
bool isBelow(const std::filesystem::path& path, const std::filesystem::path& folder);

// A file being written: a 0600 temporary beside `target`, renamed over it by commit().
// Dropped without commit(), the temporary is removed.
class PrivateFileWriter {
 public:
  explicit PrivateFileWriter(std::filesystem::path target);
  ~PrivateFileWriter();
  PrivateFileWriter(const PrivateFileWriter&) = delete;
  PrivateFileWriter& operator=(const PrivateFileWriter&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  std::FILE* file() const { return file_; }
  int fd() const;
  // Flushes, syncs and renames; false (temporary removed) on any failure.
  bool commit();
  const std::filesystem::path& temporary() const { return temporary_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::FILE* file_ = nullptr;
};

// Writes `text` as the file's whole content through a PrivateFileWriter.
bool writePrivateFile(const std::filesystem::path& target, std::string_view text);

// Compresses `source` into the gzip file `target` (written through a PrivateFileWriter).
bool gzipFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace touch
