/*
 * Looks the key up in PaneResources and converts the UTF-8 result to a QString.
 */
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace prefpane {

QString paneLocalizedString(const PaneResources& resources, const char* key) {
  return QString::fromStdString(resources.XlocalizedStringForKey(key));
}

}  // namespace prefpane
