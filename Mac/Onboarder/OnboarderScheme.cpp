#include "Mac/Onboarder/OnboarderScheme.h"

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

namespace onboarder {

void registerOnboarderScheme() {
  if (QWebEngineUrlScheme::schemeByName(kPackageScheme).name() == kPackageScheme) return;
  QWebEngineUrlScheme scheme(kPackageScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Not a local scheme: the engine would hold a local page's own scripts back like files.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
  // The web engine shares its context with the windows' own.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace onboarder
