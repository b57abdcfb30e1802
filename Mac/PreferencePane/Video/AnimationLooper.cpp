#include "Mac/PreferencePane/Video/AnimationLooper.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "Mac/Common/Resources/ResourceKey.h"

namespace prefpane {

namespace {
constexpr const char* kDefaultScene = "Default";
// The page's messages: known, without effect on the player.
constexpr const char* kCommands[] = {"looping", "current"};
}  // namespace

AnimationLooper::AnimationLooper(runloop::RunLoop& loop, QWidget* parent, std::optional<corv::Bytes> resourceKey)
    : QBOnboarderBrowser(loop, parent), resourceKey_(resourceKey ? std::move(resourceKey) : CorvaneAdditions::process7642()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setJavascriptDelegate(this);
  // A scene asked for while the document was still loading went to the page being left:
  // the loaded document shows it.
  connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (ok && current_) runJavascript(showSceneScript(*current_));
  });
}

QString AnimationLooper::showSceneScript(const QString& scene) {
  // A JSON array's text holds the name as a correctly quoted script string.
  QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{scene}).toJson(QJsonDocument::Compact));
  quoted = quoted.mid(1, quoted.size() - 2);
  return QStringLiteral("HYPE.documents['index'].showSceneNamed(%1)").arg(quoted);
}

void AnimationLooper::loadAnimationsAtURL(const std::filesystem::path& document) {
  if (document.empty() || !document.has_filename()) return;
  auto files = std::make_shared<onboarder::OnboarderPackageFiles>(document.parent_path(), resourceKey_);
  QUrl root = schemeHandler().servePackage(std::move(files));
  setUrl(root.resolved(QUrl(QString::fromStdString(document.filename().string()))));
  loaded_ = true;
}

void AnimationLooper::startLoopingAnimation(const QString& scene) {
  if (scene.isEmpty()) return;
  runJavascript(showSceneScript(scene));
  current_ = scene;
}

void AnimationLooper::stop() {
  runJavascript(showSceneScript(kDefaultScene));
  current_.reset();
}

bool AnimationLooper::processCommandFromOnboardingHTMLWithParameters(const std::string& command,
                                                                     const std::optional<plist::Value>&) {
  for (const char* known : kCommands)
    if (command == known) return true;
  return false;
}

}  // namespace prefpane
