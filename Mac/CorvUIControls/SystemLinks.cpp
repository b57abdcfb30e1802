#include "Mac/CorvUIControls/SystemLinks.h"

#include <QLoggingCategory>

#include "Platform/desktop/Launcher.h"

namespace corv::ui {

namespace {
Q_LOGGING_CATEGORY(links, "corvane.uicontrols.links")
}  // namespace

bool isLinkTheSystemMayOpen(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QStringLiteral("mailto")) return !url.path().isEmpty();
  return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

bool SystemLinks::openLink(const QUrl& url) const {
  if (!isLinkTheSystemMayOpen(url)) {
    qCWarning(links) << "link not opened, only web and mail links are:" << url.scheme();
    return false;
  }
  return launcher_.launch({"xdg-open", url.toString(QUrl::FullyEncoded).toStdString()}, false);
}

bool SystemLinks::openResourcePage(const std::filesystem::path& page) const {
  std::error_code error;
  if (page.empty() || !std::filesystem::is_regular_file(page, error)) {
    qCWarning(links) << "page not opened, no such file";
    return false;
  }
  return launcher_.launch({"xdg-open", std::filesystem::absolute(page, error).string()}, false);
}

}  // namespace corv::ui
