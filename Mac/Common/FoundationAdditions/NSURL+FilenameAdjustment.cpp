#include "Mac/Common/FoundationAdditions/NSURL+FilenameAdjustment.h"

#include "Mac/Common/FoundationAdditions/NSString+URLEncoding.h"

namespace {

// The address without query and fragment, as written (still encoded).
QString withoutQuery(const QUrl& url) {
  return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

// "?" and the query when there is one.
QString querySuffix(const QUrl& url) {
  const QString query = url.query(QUrl::FullyEncoded);
  return query.isEmpty() ? QString() : QStringLiteral("?") + query;
}

std::optional<QUrl> made(const QString& text) {
  QUrl url(text, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

}  // namespace

namespace FilenameAdjustment {

std::optional<QUrl> URLWithFilenamePrefix(const QUrl& url, const std::optional<std::string>& prefix) {
  if (!prefix) return url;
  const QString base = withoutQuery(url);
  const qsizetype slash = base.lastIndexOf(QChar('/'));
  if (slash < 0) return std::nullopt;
  const auto name = URLEncoding::URLEncoded(url.fileName(QUrl::FullyDecoded).toStdString());
  if (!name || name->empty()) return std::nullopt;
  return made(base.left(slash + 1) + QString::fromStdString(*prefix) + QString::fromStdString(*name) +
              querySuffix(url));
}

}  // namespace FilenameAdjustment

namespace ExtensionReplacement {

std::optional<QUrl> URLWithReplacedExtension(const QUrl& url, const std::optional<std::string>& extension) {
  if (!extension) return url;
  QString base = withoutQuery(url);
  const qsizetype slash = base.lastIndexOf(QChar('/'));
  const qsizetype dot = base.lastIndexOf(QChar('.'));
  if (dot > slash + 1) base.truncate(dot);
  return made(base + QStringLiteral(".") + QString::fromStdString(*extension) + querySuffix(url));
}

}  // namespace ExtensionReplacement

namespace EffectiveEquality {

namespace {
QString comparable(const QUrl& url) {
  QString text = url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
  if (text.endsWith(QChar('/'))) text.chop(1);
  return text;
}
}  // namespace

bool isEffectivelyEqualTo(const QUrl& url, const std::optional<QUrl>& other) {
  if (!other) return false;
  const QString a = comparable(url);
  const QString b = comparable(*other);
  return !a.isEmpty() && !b.isEmpty() && a == b;
}

}  // namespace EffectiveEquality
