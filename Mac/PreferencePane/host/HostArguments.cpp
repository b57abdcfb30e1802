#include "Mac/PreferencePane/host/HostArguments.h"

#include <algorithm>
#include <cctype>

namespace brivel {

bool HostArguments::isCustomURL(const std::string& argument) {
  const std::string prefix = std::string(kURLScheme) + ":";
  return argument.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), argument.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

HostArguments HostArguments::split(const std::vector<std::string>& argv) {
  HostArguments out;
  out.launchArguments.push_back(argv.empty() ? std::string("CorvBrivel") : argv.front());
  for (size_t i = 1; i < argv.size(); ++i) {
    if (isCustomURL(argv[i])) out.urls.push_back(argv[i]);
    else out.launchArguments.push_back(argv[i]);
  }
  return out;
}

}  // namespace brivel
