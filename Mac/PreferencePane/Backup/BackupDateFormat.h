#pragma once
// A backup's date as the backup pages show it: "March 5, 2021 at 3:07 PM" in the system's
// time zone and the user's locale, the word "at" localized.

#include <QLocale>
#include <QString>

#include "Platform/plist/Value.h"

namespace prefpane::BackupDateFormat {

// The pattern with `at` in its quoted literal part.
QString pattern(const QString& at);
QString text(const plist::Date& when, const QString& at, const QLocale& locale = QLocale());
// The entry's "when" shown so; empty without one.
QString entryText(const plist::Dictionary& entry, const QString& at);

}  // namespace prefpane::BackupDateFormat
