/*
 * Parses the origin as a URI, lowers the case of its scheme and host, and accepts it when both are
 * on the fixed lists. The port plays no part.
 */
#include "CrossPlatform/plugin_manager/src/OriginRule.h"

#include <uriparser/Uri.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view kAcceptedScheme = "ws";
constexpr std::array<std::string_view, 2> kAcceptedHosts = {"localhost", "127.0.0.1"};

std::string lowerCase(const UriTextRangeA& range) {
  if (range.first == nullptr || range.afterLast == nullptr) return {};
  std::string text(range.first, range.afterLast);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

OriginVerdict JudgeOrigin(const std::optional<std::string>& origin) {
  OriginVerdict verdict;
  if (!origin) {
    verdict.accepted = true;
    return verdict;
  }
  UriUriA uri;
  const char* errorPosition = nullptr;
  if (uriParseSingleUriA(&uri, origin->c_str(), &errorPosition) != URI_SUCCESS) return verdict;
  verdict.scheme = lowerCase(uri.scheme);
  verdict.host = lowerCase(uri.hostText);
  // The verdict already holds its own copies.
  uriFreeUriMembersA(&uri);
  verdict.accepted = verdict.scheme == kAcceptedScheme &&
                     std::find(kAcceptedHosts.begin(), kAcceptedHosts.end(), verdict.host) != kAcceptedHosts.end();
  return verdict;
}
