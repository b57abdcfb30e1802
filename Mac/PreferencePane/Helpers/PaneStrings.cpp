#include "Mac/PreferencePane/PaneStrings.h"

#include "Mac/PreferencePane/PaneResources.h"

namespace prefpane {

QString paneLocalizedString(const char* key) {
  return QString::fromStdString(PaneResources::localizedString(key));
}

}  // namespace prefpane
