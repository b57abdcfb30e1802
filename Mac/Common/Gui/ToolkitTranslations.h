#pragma once
// The toolkit's own texts in the session's language: the words Qt draws itself (a text's
// context menu with Copy and Select All, the buttons of its standard dialogs), from the
// system's Qt translations (Debian's qt6-translations-l10n). The suite's own texts come
// from its string tables; these are the rest of what a person reads.

#include <QString>

#include "Mac/Common/FoundationAdditions/Locale.h"

class QCoreApplication;
class QTranslator;

namespace corv {

class ToolkitTranslations {
 public:
  // The system's folder of Qt's translations.
  static QString systemFolder();
  // Loads the toolkit's translations of `locale`'s language from `folder` into the
  // application: the translator, which the application owns (they go with it). Null where
  // the folder has none for that language: the toolkit's English texts stay.
  static QTranslator* install(QCoreApplication& application, const Locale& locale,
                              const QString& folder = systemFolder());
};

}  // namespace corv
