#pragma once
// Brand tokens in user-visible texts, replaced by the regional brand name and domain.
// The region counts as Japan when the locale identifier contains "JP".

#include <string>
#include <string_view>

#include "Mac/Common/FoundationAdditions/Locale.h"

namespace corv {

// The brand's web domains: configuration of the product, which each program's start-up makes
// and hands to what brands its texts.
struct BrandDomains {
  std::string plainDomain;        // outside Japan
  std::string hostName;           // full host name of the brand's web server, outside Japan
  std::string japanPlainDomain;
  std::string japanHostName;
};

}  // namespace corv

namespace Branded {

// "Corvane", or "Corvanu" in Japan.
std::string brandName(const corv::Locale& locale);

// The text with "%CorvBrand%", "%CORVBRAND%", "%corvbrand%", "%corvdomain%" and
// "%CorvURLDomain%" replaced, in this order (the last two by the plain domain).
std::string brandedString(std::string_view text, const corv::Locale& locale, const corv::BrandDomains& domains);

}  // namespace Branded

namespace BrandedString {

bool isJapaneseRegion(const corv::Locale& locale = corv::Locale::current());
bool isChineseRegion(const corv::Locale& locale = corv::Locale::current());

// The replacement every localized text of the product goes through at look-up: only
// "%CorvBrand%" (brand name) and "%CorvURLDomain%" (full host name).
std::string localizedString(std::string_view text, const corv::Locale& locale, const corv::BrandDomains& domains);

}  // namespace BrandedString
