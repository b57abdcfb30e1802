#include "Mac/Common/Gui/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corv {

QString ToolkitTranslations::systemFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QTranslator* ToolkitTranslations::install(QCoreApplication& application, const Locale& locale, const QString& folder) {
  // The suite's identifiers (zh-Hans_CN) name the same locales as Qt's (zh_Hans_CN).
  QString name = QString::fromStdString(locale.identifier());
  name.replace(QLatin1Char('-'), QLatin1Char('_'));
  auto* translator = new QTranslator(&application);
  // "qtbase_<language>.qm": the texts of Qt's core, gui and widgets modules.
  if (!translator->load(QLocale(name), QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

}  // namespace corv
