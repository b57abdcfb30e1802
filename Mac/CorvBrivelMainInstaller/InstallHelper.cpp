/*
 * Converts an install request to the helper's command line and back. The two functions share the
 * option names and the three answers, so a change to one needs the same change in the other.
 */
#include "Mac/CorvBrivelMainInstaller/InstallHelper.h"

namespace setup {

plist::Result<InstallHelperRequest> parseInstallHelperArguments(const std::vector<std::string>& arguments) {
  InstallHelperRequest request;
  bool analyticsGiven = false;
  for (size_t i = 0; i < arguments.size(); i += 2) {
    if (i + 1 >= arguments.size()) return plist::Error{"missing value after " + arguments[i]};
    const std::string& name = arguments[i];
    const std::string& value = arguments[i + 1];
    // A second --package fails this test because the path is already set, and ends in the error
    // branch below.
    if (name == "--package" && request.package.empty() && !value.empty()) {
      request.package = value;
    } else if (name == "--analytics" && !analyticsGiven && (value == "yes" || value == "no" || value == "unasked")) {
      // Kept apart from the answer, because "unasked" leaves analytics at nullopt, which would
      // otherwise look the same as a missing option.
      analyticsGiven = true;
      if (value != "unasked") request.analytics = value == "yes";
    } else {
      return plist::Error{"unexpected argument " + name + " " + value};
    }
  }
  if (request.package.empty() || !analyticsGiven) return plist::Error{"usage: --package <file> --analytics yes|no|unasked"};
  return request;
}

std::vector<std::string> installHelperArguments(const InstallHelperRequest& request) {
  return {"--package", request.package.string(), "--analytics",
          !request.analytics ? "unasked" : (*request.analytics ? "yes" : "no")};
}

}  // namespace setup
