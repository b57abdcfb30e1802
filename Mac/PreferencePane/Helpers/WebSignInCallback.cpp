/*
 * Checks a redirect address by its parsed parts, not by its text; path and query play no part in
 * the answer.
 */
#include "Mac/PreferencePane/Helpers/WebSignInCallback.h"

#include <QString>
#include <QUrl>

namespace prefpane {

bool WebSignInCallback::accepts(const std::string& url) {
  // Bounds the length before any conversion or parsing is done.
  if (url.size() > 64 * 1024) return false;
  const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
  return parsed.isValid() && parsed.scheme() == QLatin1String(kScheme) && parsed.host() == QLatin1String(kHost) &&
         parsed.userInfo().isEmpty() && parsed.port() == -1;
}

}  // namespace prefpane
