#include "Mac/Common/ConfigReaders/ConfigDrivenLocale.h"

#include <QLocale>

namespace config_driven {

corv::Locale systemLocale() {
  const QLocale locale = QLocale::system();
  // The C locale names no language: English, as the rest of the suite reads it.
  if (locale.language() == QLocale::C) return corv::Locale("en");
  std::string identifier = QLocale::languageToCode(locale.language()).toStdString();
  if (locale.language() == QLocale::Chinese) {
    if (locale.script() == QLocale::SimplifiedHanScript) identifier += "-Hans";
    if (locale.script() == QLocale::TraditionalHanScript) identifier += "-Hant";
  }
  if (locale.territory() != QLocale::AnyTerritory)
    identifier += "_" + QLocale::territoryToCode(locale.territory()).toStdString();
  return corv::Locale(identifier);
}

}  // namespace config_driven
