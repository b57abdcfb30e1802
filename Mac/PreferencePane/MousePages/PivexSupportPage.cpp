#include "Mac/PreferencePane/MousePages/PivexSupportPage.h"

#include <QLocale>
#include <QUrl>

#include "Mac/PreferencePane/MousePages/MousePageAddresses.h"
#include "Mac/PreferencePane/PaneLog.h"

namespace prefpane::mousepages {

std::optional<std::string> PivexSupportPage::address(std::uint32_t modelId) {
  const QString region = QLocale::territoryToCode(QLocale().territory());
  if (region.isEmpty()) return std::nullopt;
  const auto domain = MousePageAddresses::address(region == "JP" ? kJapanDomainSetting : kDomainSetting);
  const auto path = MousePageAddresses::address(kPagePathSetting);
  if (!domain || !path) {
    paneLog("PivexSupportPage", 3, "-- no support page is set for 0x%x", static_cast<unsigned>(modelId));
    return std::nullopt;
  }
  const std::string text = "https://" + *domain + (path->front() == '/' ? "" : "/") + *path;
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  return text;
}

}  // namespace prefpane::mousepages
