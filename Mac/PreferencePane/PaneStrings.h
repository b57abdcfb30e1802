#pragma once
// The window's texts by key: the localized string of the bundle's default table, the key
// itself when the table has none (the key is the English text where it is a sentence).

#include <QString>

namespace prefpane {

QString paneLocalizedString(const char* key);

}  // namespace prefpane
