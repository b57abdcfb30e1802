#pragma once
// The files of one onboarding package as the web view gets them: a path asked for by the
// page names a file inside the package's folder, or nothing. A file missing in plain is
// served from its enciphered twin ("XX_" prefix, reversed extension + "x"), deciphered in
// memory with the resource key; deciphered bytes are never written anywhere.
//
// The page is outside input: a path that climbs out of the folder ("..", an absolute path,
// a link leading elsewhere), holds a NUL or is not valid text is refused.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Mac/Common/FoundationAdditions/Bytes.h"

namespace onboarder {

class OnboarderPackageFiles {
 public:
  enum class Failure { None, Refused, Missing, Undecipherable };
  struct File {
    corv::Bytes bytes;
    bool fromTwin = false;
  };

  // `root` is the package's folder; `key` the resource key (none: twins are not served).
  OnboarderPackageFiles(std::filesystem::path root, std::optional<corv::Bytes> key);

  // The file at `relativePath` (a URL path, percent-decoded, with or without a leading
  // "/"), inside the root only.
  std::optional<File> read(std::string_view relativePath, Failure* failure = nullptr) const;
  // The path of `relativePath` inside the root, made lexically (no file-system access);
  // none when it would leave the root.
  std::optional<std::filesystem::path> resolve(std::string_view relativePath) const;
  // Whether `file` (an existing path) lies inside the root once links are followed.
  bool containsExisting(const std::filesystem::path& file) const;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::optional<corv::Bytes> readInside(const std::filesystem::path& file) const;

  std::filesystem::path root_;
  std::filesystem::path canonicalRoot_;
  std::optional<corv::Bytes> key_;
};

// The content type the web view is told for a file name.
std::string mimeTypeForFileName(std::string_view fileName);

}  // namespace onboarder
