#include "Mac/CorvUIControls/SystemLinks.h"

#include <QLoggingCategory>

#include "Platform/desktop/SpawnLauncher.h"

namespace corv::ui {

namespace {
Q_LOGGING_CATEGORY(links, "corvane.uicontrols.links")

std::shared_ptr<desktop::Launcher>& launcher() {
  static std::shared_ptr<desktop::Launcher> installed;
  if (!installed) installed = std::make_shared<desktop::SpawnLauncher>();
  return installed;
}
}  // namespace

bool isLinkTheSystemMayOpen(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QStringLiteral("mailto")) return !url.path().isEmpty();
  return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

bool openLinkWithSystem(const QUrl& url) {
  if (!isLinkTheSystemMayOpen(url)) {
    qCWarning(links) << "link not opened, only web and mail links are:" << url.scheme();
    return false;
  }
  return launcher()->launch({"xdg-open", url.toString(QUrl::FullyEncoded).toStdString()}, false);
}

bool openResourcePageWithSystem(const std::filesystem::path& page) {
  std::error_code error;
  if (page.empty() || !std::filesystem::is_regular_file(page, error)) {
    qCWarning(links) << "page not opened, no such file";
    return false;
  }
  return launcher()->launch({"xdg-open", std::filesystem::absolute(page, error).string()}, false);
}

void installLinkLauncher(std::shared_ptr<desktop::Launcher> replacement) { launcher() = std::move(replacement); }

}  // namespace corv::ui
