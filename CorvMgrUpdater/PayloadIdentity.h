#pragma once
// What an unpacked payload says it is: the product and version its bundle's Info.plist
// names ("CFBundleName"; "CFBundleShortVersionString", else "CFBundleVersion"), judged
// against the installed product the request names. Payload and manifest are signed each
// on its own, so only the payload's own bytes can say which release it is: an older
// signed payload served in a newer one's place carries its older version with it.

#include <filesystem>
#include <optional>
#include <string>

#include "CorvMgrUpdater/RequestInfo.h"
#include "CorvMgrUpdater/ResultCodes.h"

namespace purvek {

struct PayloadIdentity {
  std::string product;
  std::string version;

  // From the bundle of `program` (<Name>.app/Contents/MacOS/<program>); none when its
  // Info.plist is missing, a link, unreadable or names no product or version.
  static std::optional<PayloadIdentity> ofProgram(const std::filesystem::path& program);
};

// Installed (0) when `identity` is the request's product (names compared without regard
// to case, as the server's paths are) in a version above the request's installed one;
// otherwise the refusal: InstallResult::OtherProduct or InstallResult::NotNewer.
InstallResult judgePayload(const std::optional<PayloadIdentity>& identity, const RequestInfo& request);

}  // namespace purvek
