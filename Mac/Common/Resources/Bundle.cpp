#include "Mac/Common/Resources/Bundle.h"

#include <system_error>

namespace corv {

std::filesystem::path Bundle::pathForResource(const std::string& name, const std::string& extension,
                                              const std::string& localization) const {
  if (name.empty() || name.find('/') != std::string::npos || extension.find('/') != std::string::npos ||
      localization.find('/') != std::string::npos)
    return {};
  std::filesystem::path folder = resourcesPath;
  if (!localization.empty()) folder /= localization + ".lproj";
  std::filesystem::path path = folder / (extension.empty() ? name : name + "." + extension);
  std::error_code ec;
  return std::filesystem::exists(path, ec) ? path : std::filesystem::path();
}

}  // namespace corv
