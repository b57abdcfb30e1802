#include "Mac/PreferencePane/PaneStrings.h"

#include "Mac/CorvUIControls/UIStrings.h"

namespace prefpane {

QString paneLocalizedString(const char* key) {
  const QString name = QString::fromUtf8(key);
  return corv::ui::UIStrings::current().XlocalizedStringForKey(name, QString()).value_or(name);
}

}  // namespace prefpane
