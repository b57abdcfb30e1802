#include "Mac/Common/Utils/DataFileAdditions.h"

#include <algorithm>

#include "Platform/plist/File.h"

namespace VoZAdditions {

bool reverseBytesInFile(const std::filesystem::path& path) {
  auto bytes = plist::readFile(path);
  if (!bytes) return false;
  std::reverse(bytes->begin(), bytes->end());
  return plist::writeFileAtomically(path, *bytes).ok();
}

}  // namespace VoZAdditions
