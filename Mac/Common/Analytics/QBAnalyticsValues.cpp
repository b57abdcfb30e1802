#include "Mac/Common/Analytics/QBAnalyticsValues.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "CORVAnalytics/UuidText.h"
#include "Mac/Common/FoundationAdditions/NSNumber+CORVAdditions.h"
#include "Mac/Common/FoundationAdditions/NSString+QBAnalytics.h"

namespace QBAnalyticsValues {

std::string pidText(std::uint64_t productId) { return CORVAdditions::hexValue(productId); }

std::string codeText(std::uint64_t code) { return CORVAdditions::hex16ValueX(code); }

plist::Value serialChecksum(std::uint64_t unitId) {
  if (unitId == 0) return plist::Value(0);
  // An MD5 of ASCII digits never fails to encode; an empty text stands for a failed digest.
  return plist::Value(QBAnalytics::checksum(std::to_string(unitId)).value_or(std::string()));
}

std::string udid(std::uint64_t productId, std::uint64_t unitId) {
  char head[24];
  std::snprintf(head, sizeof head, "%05lx,", static_cast<unsigned long>(productId));
  if (unitId == 0) return std::string(head) + "0";
  const std::string checksum = QBAnalytics::checksum(std::to_string(unitId)).value_or(std::string());
  std::string base64(4 * ((checksum.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                      reinterpret_cast<const unsigned char*>(checksum.data()), static_cast<int>(checksum.size()));
  base64.resize(static_cast<std::size_t>(std::max(length, 0)));
  return std::string(head) + base64;
}

std::optional<std::string> executableName(const std::optional<plist::Dictionary>& context) {
  if (!context) return std::nullopt;
  const plist::Dictionary* params = context->getDict("params");
  if (!params) return std::nullopt;
  const plist::Value* executable = params->get("Executable");
  if (!executable || !executable->isString()) return std::nullopt;
  return *executable->asString();
}

std::string exeGroup(const std::optional<plist::Dictionary>& context) {
  std::string name = executableName(context).value_or(std::string());
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

plist::Dictionary extendedOnly(std::uint32_t ext) { return plist::Dictionary{{"ext_id", ext}}; }

std::string newUuidText() { return corv::newUuidText(); }

}  // namespace QBAnalyticsValues
