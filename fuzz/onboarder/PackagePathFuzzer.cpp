// A path the page asks for: it resolves inside the package's folder or not at all, and
// reading it never reaches outside.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "Mac/Onboarder/OnboarderPackageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path root = "/nonexistent/corvane/Onboarding/0x00004082";
  static const onboarder::OnboarderPackageFiles files(root, corv::Bytes(16, 0x5A));
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  if (auto resolved = files.resolve(path)) {
    auto relative = resolved->lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") std::abort();
  }
  files.read(path);
  return 0;
}
