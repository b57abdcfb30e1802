#include "Mac/Onboarder/MakerWebDomains.h"

namespace onboarder {

namespace {
bool hostIsOn(const QString& host, const std::string& domain) {
  if (domain.empty()) return false;
  const QString d = QString::fromStdString(domain).toLower();
  return host == d || host.endsWith("." + d);
}
}  // namespace

MakerWebDomains MakerWebDomains::fromSettings(const plist::Dictionary& settings) {
  return {settings.getString(kMainDomainKey), settings.getString(kJapaneseDomainKey)};
}

bool MakerWebDomains::acceptsNavigation(const QUrl& url) const {
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) return false;
  const QString host = url.host(QUrl::FullyDecoded).toLower();
  if (host.isEmpty()) return false;
  return hostIsOn(host, mainDomain) || hostIsOn(host, japaneseDomain);
}

}  // namespace onboarder
