/*
 * Reads a payload's product name and version from its bundle and judges them against the request.
 * ofProgram() yields an identity only when both are present, and judgePayload() takes that
 * optional as it is, so an unreadable bundle is refused like a wrong product.
 */
#include "CorvMgrUpdater/PayloadIdentity.h"

#include "CorvMgrUpdater/UpdaterLog.h"
#include "Mac/Common/OtherAdditions/CompareVersion.h"
#include "Platform/plist/File.h"

namespace purvek {
namespace {

using updater::kJobTag;

// Changes ASCII letters only, whatever the locale; other bytes, UTF-8 sequences included, stay as
// they are.
std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::optional<PayloadIdentity> PayloadIdentity::ofProgram(const std::filesystem::path& program) {
  // Two steps up from the program: "Vexa.app/Contents/MacOS/Vexa" leads to
  // "Vexa.app/Contents/Info.plist".
  const std::filesystem::path list = program.parent_path().parent_path() / "Info.plist";
  std::error_code error;
  // symlink_status does not follow a link, so a linked list is refused, as is a missing one.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(list, error))) return std::nullopt;
  auto read = plist::readPropertyListFile(list);
  if (!read || !read->isDict()) return std::nullopt;
  const plist::Dictionary& info = *read->asDict();
  PayloadIdentity identity{info.getString("CFBundleName"), info.getString("CFBundleShortVersionString")};
  // The build version stands in only when the short version is missing or empty.
  if (identity.version.empty()) identity.version = info.getString("CFBundleVersion");
  if (identity.product.empty() || identity.version.empty()) return std::nullopt;
  return identity;
}

InstallResult judgePayload(const std::optional<PayloadIdentity>& identity, const RequestInfo& request) {
  if (!identity) {
    corv::trace(kJobTag, 0, "Purvek::installUpdate - the payload names no product and version; expected %s",
                request.productName.c_str());
    return InstallResult::OtherProduct;
  }
  if (lowerCase(identity->product) != lowerCase(request.productName)) {
    corv::trace(kJobTag, 0, "Purvek::installUpdate - the payload is %s, not the requested %s",
                identity->product.c_str(), request.productName.c_str());
    return InstallResult::OtherProduct;
  }
  namespace versions = Corvane::Utils::String::CompareVersion;
  // An equal version is refused along with a lower one: 2.1 over 2.1 gives NotNewer.
  if (versions::CompareVersion(identity->version, request.productVersion) <= 0) {
    corv::trace(kJobTag, 0, "Purvek::installUpdate - the payload's version %s is not above the installed %s",
                identity->version.c_str(), request.productVersion.c_str());
    return InstallResult::NotNewer;
  }
  // Nothing is installed in this function; here the value means that neither check objected.
  return InstallResult::Installed;
}

}  // namespace purvek
