#include "Mac/Onboarder/OnboarderPackageFiles.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/Resources/EncipheredTwin.h"

namespace onboarder {

namespace fs = std::filesystem;

namespace {
// Pages, scripts and pictures are small; anything larger is not a package file.
constexpr std::uintmax_t kLargestFile = 256u << 20;

bool isInside(const fs::path& root, const fs::path& file) {
  auto r = root.begin(), f = file.begin();
  for (; r != root.end(); ++r, ++f)
    if (f == file.end() || *r != *f) return false;
  return f != file.end();
}
}  // namespace

OnboarderPackageFiles::OnboarderPackageFiles(fs::path root, std::optional<corv::Bytes> key)
    : root_(root.lexically_normal()), key_(std::move(key)) {
  std::error_code error;
  canonicalRoot_ = fs::weakly_canonical(root_, error);
  if (error) canonicalRoot_ = root_;
}

std::optional<fs::path> OnboarderPackageFiles::resolve(std::string_view relativePath) const {
  if (relativePath.find('\0') != std::string_view::npos) return std::nullopt;
  while (!relativePath.empty() && relativePath.front() == '/') relativePath.remove_prefix(1);
  if (relativePath.empty()) return std::nullopt;
  fs::path relative{std::string(relativePath)};
  if (relative.has_root_path()) return std::nullopt;
  fs::path normal = relative.lexically_normal();
  if (normal.empty() || *normal.begin() == "..") return std::nullopt;
  fs::path joined = (root_ / normal).lexically_normal();
  if (!isInside(root_, joined)) return std::nullopt;
  return joined;
}

bool OnboarderPackageFiles::containsExisting(const fs::path& file) const {
  std::error_code error;
  fs::path real = fs::canonical(file, error);
  return !error && isInside(canonicalRoot_, real);
}

std::optional<corv::Bytes> OnboarderPackageFiles::readInside(const fs::path& file) const {
  std::error_code error;
  if (!fs::is_regular_file(file, error) || !containsExisting(file)) return std::nullopt;
  auto size = fs::file_size(file, error);
  if (error || size > kLargestFile) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  corv::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<OnboarderPackageFiles::File> OnboarderPackageFiles::read(std::string_view relativePath,
                                                                      Failure* failure) const {
  auto fail = [failure](Failure why) -> std::optional<File> {
    if (failure) *failure = why;
    return std::nullopt;
  };
  if (failure) *failure = Failure::None;
  std::optional<fs::path> file = resolve(relativePath);
  if (!file) return fail(Failure::Refused);
  if (auto plain = readInside(*file)) return File{std::move(*plain), false};
  fs::path twin = file->parent_path() / corv::encipheredTwinName(file->filename().string());
  std::optional<corv::Bytes> cipher = readInside(twin);
  if (!cipher || !key_) return fail(Failure::Missing);
  std::optional<corv::Bytes> plain = VoZAdditions::_process2927Error(*cipher, *key_);
  if (!plain) return fail(Failure::Undecipherable);
  return File{std::move(*plain), true};
}

std::string mimeTypeForFileName(std::string_view fileName) {
  static constexpr struct {
    std::string_view extension;
    const char* type;
  } kTypes[] = {
      {".html", "text/html"},      {".htm", "text/html"},         {".js", "text/javascript"},
      {".css", "text/css"},        {".png", "image/png"},         {".svg", "image/svg+xml"},
      {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
      {".json", "application/json"}, {".mp4", "video/mp4"},       {".mov", "video/quicktime"},
      {".woff", "font/woff"},      {".woff2", "font/woff2"},      {".otf", "font/otf"},
      {".ttf", "font/ttf"},
  };
  for (const auto& entry : kTypes)
    if (fileName.size() >= entry.extension.size() &&
        fileName.substr(fileName.size() - entry.extension.size()) == entry.extension)
      return entry.type;
  return "application/octet-stream";
}

}  // namespace onboarder
