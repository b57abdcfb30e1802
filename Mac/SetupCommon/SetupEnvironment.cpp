/*
 * Starts from the default settings, takes the calling user from the environment and then applies
 * the overrides for root and package manager, stopping at the first value it cannot accept.
 */
#include "Mac/SetupCommon/SetupEnvironment.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>

namespace setup {

plist::Result<SetupEnvironment> SetupEnvironment::fromEnvironment(const Lookup& lookup) {
  auto get = [&](const char* name) -> std::string {
    // Unset and empty variables are treated alike, as not given.
    const char* value = lookup ? lookup(name) : std::getenv(name);
    return value ? value : "";
  };
  SetupEnvironment environment;
  environment.callingUser = ::getuid();
  // The order gives pkexec's user precedence over sudo's; the first variable with a value decides,
  // and a bad one is an error, not a reason to try the next.
  for (const char* variable : {kPkexecUidVariable, kSudoUidVariable}) {
    const std::string value = get(variable);
    if (value.empty()) continue;
    uid_t uid = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), uid);
    // The whole text must be digits: "1000x" parses as 1000 but is refused because `end` stops at
    // the x.
    if (error != std::errc() || end != value.data() + value.size()) {
      return plist::Error{std::string(variable) + " is no user id: \"" + value + "\""};
    }
    environment.callingUser = uid;
    break;
  }
  const std::string root = get(kRootVariable);
  const std::string packageManager = get(kPackageManagerVariable);
  if (root.empty() && packageManager.empty()) return environment;
  // This has to come before the overrides are applied below.
  if (!get(kPkexecUidVariable).empty()) {
    return plist::Error{std::string("refusing ") + (root.empty() ? kPackageManagerVariable : kRootVariable) +
                        " when started through pkexec"};
  }
  if (!root.empty()) {
    if (!std::filesystem::path(root).is_absolute()) return plist::Error{std::string(kRootVariable) + " must be absolute"};
    environment.root = root;
  }
  if (!packageManager.empty()) {
    if (!std::filesystem::path(packageManager).is_absolute()) {
      return plist::Error{std::string(kPackageManagerVariable) + " must be an absolute path"};
    }
    // Only the program word changes, so "install --yes" and "remove --yes" stay; fieldCommand is
    // not touched.
    environment.installCommand[0] = packageManager;
    environment.removeCommand[0] = packageManager;
  }
  return environment;
}

}  // namespace setup
