#include "Mac/PreferencePane/Backup/BackupDateFormat.h"

#include <QDateTime>

#include <cmath>

namespace prefpane::BackupDateFormat {

QString pattern(const QString& at) {
  if (at.isEmpty()) return QStringLiteral("MMMM d, yyyy h:mm AP");
  QString quoted = at;
  quoted.replace("'", "''");
  return QStringLiteral("MMMM d, yyyy '%1' h:mm AP").arg(quoted);
}

QString text(const plist::Date& when, const QString& at, const QLocale& locale) {
  const auto seconds = static_cast<qint64>(std::floor(when.unixTime()));
  return locale.toString(QDateTime::fromSecsSinceEpoch(seconds).toLocalTime(), pattern(at));
}

QString entryText(const plist::Dictionary& entry, const QString& at) {
  const plist::Value* when = entry.get("when");
  const auto date = when ? when->asDate() : std::nullopt;
  return date ? text(*date, at) : QString();
}

}  // namespace prefpane::BackupDateFormat
