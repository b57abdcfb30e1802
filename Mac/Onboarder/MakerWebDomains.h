#pragma once
// The maker's two web domains (settings, no built-in value): the pages a presentation may
// open with "navigate" lie on one of them, that is, an http or https address whose host is
// the domain or ends in "." and the domain. Unset, nothing is accepted.

#include <QUrl>
#include <string>

#include "Platform/plist/Value.h"

namespace onboarder {

struct MakerWebDomains {
  static constexpr const char* kMainDomainKey = "makerWebDomain";
  static constexpr const char* kJapaneseDomainKey = "makerJapaneseWebDomain";

  std::string mainDomain;
  std::string japaneseDomain;

  // From the general settings.
  static MakerWebDomains fromSettings(const plist::Dictionary& settings);
  bool acceptsNavigation(const QUrl& url) const;
};

}  // namespace onboarder
