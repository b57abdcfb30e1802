#include "Mac/PreferencePane/MousePages/PivexSupportPage.h"

#include <QLocale>
#include <QUrl>

#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"
#include "Mac/PreferencePane/MousePages/MousePageAddresses.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane::mousepages {

std::optional<std::string> PivexSupportPage::address(const PageShell* window, std::uint32_t modelId) {
  const QString region = QLocale::territoryToCode(QLocale().territory());
  if (region.isEmpty()) return std::nullopt;
  const auto domain = MousePageAddresses::address(window, region == "JP" ? kJapanDomainSetting : kDomainSetting);
  const auto path = MousePageAddresses::address(window, kPagePathSetting);
  if (!domain || !path) {
    paneLog("PivexSupportPage", 3, "-- no support page is set for 0x%x", static_cast<unsigned>(modelId));
    return std::nullopt;
  }
  const std::string text = "https://" + *domain + (path->front() == '/' ? "" : "/") + *path;
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  return text;
}

PivexSupportPage::FamilyLink PivexSupportPage::familyLink(const PaneResources& resources, const PageShell* window,
                                                          std::uint32_t modelId) {
  const QString region = QLocale::territoryToCode(QLocale().territory());
  if (region.isEmpty()) return {};
  const bool japan = region == "JP";
  const auto web = [japan, window](const char* setting, const char* japanSetting) -> FamilyLink {
    auto text = MousePageAddresses::address(window, japan ? japanSetting : setting);
    if (!text) return {};
    const QUrl url(QString::fromStdString(*text), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http") || url.host().isEmpty()) return {};
    return {std::move(text), {}};
  };
  if (modelId == 0x6B019) return web(kGettingStarted6B019Setting, kGettingStarted6B019JapanSetting);
  if (modelId == 0x6B023 || modelId == 0x2B028) return web(kFamilySupport6B023Setting, kFamilySupport6B023JapanSetting);
  const std::string language = CorvaneAdditions::macLanguage(corv::Locale(QLocale().name().toStdString()));
  return {std::nullopt, resources.bundle().pathForResource(std::string(kLocalHelpPage) + "-" + language, "html")};
}

}  // namespace prefpane::mousepages
