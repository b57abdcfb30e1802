#include "Mac/Common/FoundationAdditions/NSString+Branded.h"

#include <algorithm>
#include <utility>

namespace {

void replaceAll(std::string& text, std::string_view token, std::string_view replacement) {
  if (token.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(token, pos)) != std::string::npos) {
    text.replace(pos, token.size(), replacement);
    pos += replacement.size();
  }
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; });
  return text;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
  return text;
}

}  // namespace

namespace BrandedString {

bool isJapaneseRegion(const corv::Locale& locale) { return locale.identifier().find("JP") != std::string::npos; }
bool isChineseRegion(const corv::Locale& locale) { return locale.identifier().find("CN") != std::string::npos; }

std::string localizedString(std::string_view text, const corv::Locale& locale, const corv::BrandDomains& domains) {
  std::string out(text);
  replaceAll(out, "%CorvBrand%", Branded::brandName(locale));
  replaceAll(out, "%CorvURLDomain%", isJapaneseRegion(locale) ? domains.japanHostName : domains.hostName);
  return out;
}

}  // namespace BrandedString

namespace Branded {

std::string brandName(const corv::Locale& locale) {
  return BrandedString::isJapaneseRegion(locale) ? "Corvanu" : "Corvane";
}

std::string brandedString(std::string_view text, const corv::Locale& locale, const corv::BrandDomains& domains) {
  const std::string name = brandName(locale);
  const std::string& domain = BrandedString::isJapaneseRegion(locale) ? domains.japanPlainDomain : domains.plainDomain;
  const std::pair<std::string_view, std::string> replacements[] = {
      {"%CorvBrand%", name},
      {"%CORVBRAND%", upper(name)},
      {"%corvbrand%", lower(name)},
      {"%corvdomain%", domain},
      {"%CorvURLDomain%", domain},
  };
  std::string out(text);
  for (const auto& [token, replacement] : replacements) replaceAll(out, token, replacement);
  return out;
}

}  // namespace Branded
