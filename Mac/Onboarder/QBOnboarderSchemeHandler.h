#pragma once
// Serves onboarding packages to the web view under the scheme "corvpkg": the URL
// corvpkg://<token>/<path> names <path> inside the package registered under <token>.
// Enciphered twins are deciphered in memory here and handed to the engine as bytes, so no
// deciphered file is ever written. The web animation player shares it.
//
// The scheme is registered (registerOnboarderScheme) before the QApplication is made.

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

#include <map>
#include <memory>

#include "Mac/Onboarder/OnboarderPackageFiles.h"
#include "Mac/Onboarder/OnboarderScheme.h"

namespace onboarder {

class QBOnboarderSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  static constexpr const char* kScheme = kPackageScheme;

  explicit QBOnboarderSchemeHandler(QObject* parent = nullptr);

  // Serves the package under a fresh token; answers the URL of its root ("corvpkg://token/").
  QUrl servePackage(std::shared_ptr<const OnboarderPackageFiles> files);
  // The package a URL of this scheme names, or none.
  std::shared_ptr<const OnboarderPackageFiles> packageFor(const QUrl& url) const;

  void requestStarted(QWebEngineUrlRequestJob* job) override;

  // What was served, for the tests: requests answered and those answered from a twin.
  int servedCount() const { return served_; }
  int twinsServedCount() const { return twinsServed_; }
  int refusedCount() const { return refused_; }

 private:
  std::map<QString, std::shared_ptr<const OnboarderPackageFiles>> packages_;
  int served_ = 0;
  int twinsServed_ = 0;
  int refused_ = 0;
};

}  // namespace onboarder
