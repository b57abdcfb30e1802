#pragma once
// The window's texts by key, from the window's own strings table (PaneResources): the
// text of the user's language with its brand tokens replaced, the key itself (brand
// tokens replaced) when the table has none (the key is the English text where it is a
// sentence).

#include <QString>

namespace prefpane {

class PaneResources;

// From the resources the caller was made with.
QString paneLocalizedString(const PaneResources& resources, const char* key);

}  // namespace prefpane
