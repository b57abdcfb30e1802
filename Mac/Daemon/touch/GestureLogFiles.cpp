/*
 * Resolves and creates the folders of the gesture logs and puts their files in place, so that a
 * reader of the final name meets a finished file, never a half-written one. PrivateFileWriter
 * carries this: writePrivateFile and gzipFile both fill its temporary and finish with commit(),
 * and an earlier return lets the destructor delete the temporary. Failures come back as false.
 */
#include "Mac/Daemon/touch/GestureLogFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <vector>

namespace touch {

std::filesystem::path expandHome(std::string_view path, const std::filesystem::path& home) {
  if (!path.empty() && path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
    // All slashes after the tilde go, because joining home with "/x" would drop home and yield the
    // absolute path /x. "~//logs" gives logs below home.
    std::string rest(path.substr(1));
    while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
    return rest.empty() ? home : home / rest;
  }
  return std::filesystem::path(std::string(path));
}

bool makePrivateFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return true;
  const auto parent = folder.parent_path();
  if (!parent.empty() && parent != folder && !makePrivateFolder(parent)) return false;
  // EEXIST is no failure, since another process may have made the folder meanwhile; the check
  // after it still refuses a plain file of that name.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return std::filesystem::is_directory(folder, error);
}

bool isBelow(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  const auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  if (error) return false;
  const auto f = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
  if (error || f.empty()) return false;
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return false;
  }
  return pi != p.end();
}

PrivateFileWriter::PrivateFileWriter(std::filesystem::path target) : target_(std::move(target)) {
  std::string pattern = target_.string() + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());  // 0600
  if (fd < 0) return;
  temporary_ = name.data();
  file_ = fdopen(fd, "w+");
  if (!file_) {
    close(fd);
    unlink(temporary_.c_str());
  }
}

PrivateFileWriter::~PrivateFileWriter() {
  if (file_) {
    std::fclose(file_);
    unlink(temporary_.c_str());
  }
}

int PrivateFileWriter::fd() const { return file_ ? fileno(file_) : -1; }

bool PrivateFileWriter::commit() {
  if (!file_) return false;
  bool ok = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  // fclose stands first in the expression so that it runs even after a failed flush or sync;
  // clearing file_ then keeps the destructor from closing it twice.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (ok && rename(temporary_.c_str(), target_.c_str()) == 0) return true;
  unlink(temporary_.c_str());
  return false;
}

bool writePrivateFile(const std::filesystem::path& target, std::string_view text) {
  PrivateFileWriter writer(target);
  if (!writer.isOpen()) return false;
  if (std::fwrite(text.data(), 1, text.size(), writer.file()) != text.size()) return false;
  return writer.commit();
}

bool gzipFile(const std::filesystem::path& source, const std::filesystem::path& target) {
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) return false;
  PrivateFileWriter writer(target);
  bool ok = writer.isOpen();
  gzFile gz = nullptr;
  if (ok) {
    // gzclose closes the descriptor it was given, so it gets a duplicate and the writer keeps its
    // own for commit(). gzclose must come before commit(), as it writes the remaining compressed
    // data and the trailer.
    const int fd = dup(writer.fd());
    gz = fd >= 0 ? gzdopen(fd, "wb") : nullptr;
    if (!gz && fd >= 0) close(fd);
    ok = gz != nullptr;
  }
  char piece[512];
  while (ok) {
    const size_t n = std::fread(piece, 1, sizeof piece, in);
    if (n == 0) break;
    ok = gzwrite(gz, piece, static_cast<unsigned>(n)) == static_cast<int>(n);
  }
  ok = !std::ferror(in) && ok;
  std::fclose(in);
  if (gz) ok = gzclose(gz) == Z_OK && ok;
  return ok && writer.commit();
}

}  // namespace touch
