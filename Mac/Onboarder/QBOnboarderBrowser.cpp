#include "Mac/Onboarder/QBOnboarderBrowser.h"

#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "Mac/Onboarder/OnboarderMessage.h"
#include "Mac/PaneLog/PaneLog.h"

namespace onboarder {

namespace {

constexpr const char* kChannelObjectName = "NativeOnboarderChannel";

// The page's link to the host. Messages sent before the channel is up wait in order.
constexpr const char* kBridgeShim = R"JS(
(function () {
  if (window.NativeOnboarder) return;
  var waiting = [];
  var host = null;
  window.NativeOnboarder = {
    sendMessage: function (message) {
      message = String(message);
      if (host) host.sendMessage(message); else waiting.push(message);
    }
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    host = channel.objects.NativeOnboarderChannel;
    while (waiting.length) host.sendMessage(waiting.shift());
  });
})();
)JS";

class OnboarderPage : public QWebEnginePage {
 public:
  OnboarderPage(QWebEngineProfile* profile, QBOnboarderBrowser* browser, bool forwardOnly = false)
      : QWebEnginePage(profile, browser), browser_(browser), forwardOnly_(forwardOnly) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (!browser_) return false;
    if (forwardOnly_) {
      // A page the presentation asked to open in a new window: its address goes the way of
      // any navigation, and the page itself is done.
      browser_->decidePolicyForNavigation(url);
      deleteLater();
      return false;
    }
    return browser_->decidePolicyForNavigation(url);
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                const QString& source) override {
    prefpane::paneLog("Untagged", 3, "onboarding page: %s (%s:%d)", message.toUtf8().constData(),
                      source.toUtf8().constData(), line);
  }
  QWebEnginePage* createWindow(WebWindowType) override {
    return browser_ ? new OnboarderPage(profile(), browser_, true) : nullptr;
  }

 private:
  QPointer<QBOnboarderBrowser> browser_;
  bool forwardOnly_;
};

}  // namespace

QString QBOnboarderBrowser::bridgeScript() {
  QFile channelScript(":/qtwebchannel/qwebchannel.js");
  QString script;
  if (channelScript.open(QIODevice::ReadOnly)) script = QString::fromUtf8(channelScript.readAll());
  return script + QString::fromUtf8(kBridgeShim);
}

QBOnboarderBrowser::QBOnboarderBrowser(runloop::RunLoop& loop, QWidget* parent)
    : QWebEngineView(parent), loop_(loop) {
  // Off the record: pages, scripts and deciphered bytes stay in memory.
  profile_ = new QWebEngineProfile(this);
  profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  schemeHandler_ = new QBOnboarderSchemeHandler(this);
  profile_->installUrlSchemeHandler(QBOnboarderSchemeHandler::kScheme, schemeHandler_);

  QWebEngineScript bridge;
  bridge.setName("NativeOnboarder");
  bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
  bridge.setWorldId(QWebEngineScript::MainWorld);
  bridge.setRunsOnSubFrames(false);
  bridge.setSourceCode(bridgeScript());
  profile_->scripts()->insert(bridge);

  auto* page = new OnboarderPage(profile_, this);
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  page->setBackgroundColor(QColor(26, 27, 28));
  channel_ = new QWebChannel(page);
  bridge_ = new OnboarderBridge([this](const QString& message) { messageFromJavascript(message); }, channel_);
  channel_->registerObject(kChannelObjectName, bridge_);
  page->setWebChannel(channel_, QWebEngineScript::MainWorld);
  setPage(page);
  setContextMenuPolicy(Qt::NoContextMenu);

  connect(this, &QWebEngineView::loadFinished, this, [this](bool) {
    if (webFrameLoadDelegateMessageInterceptor_)
      webFrameLoadDelegateMessageInterceptor_->webViewDidFinishLoadForFrame();
  });
}

QBOnboarderBrowser::~QBOnboarderBrowser() {
  webFrameLoadDelegateMessageInterceptor_.reset();
  // The page goes before its profile.
  delete page();
}

void QBOnboarderBrowser::setFrameLoadDelegate(std::function<void()> didFinishLoad) {
  if (!didFinishLoad) {
    webFrameLoadDelegateMessageInterceptor_.reset();
    return;
  }
  webFrameLoadDelegateMessageInterceptor_ = WebFrameLoadDelegateMessageInterceptor::
      webFrameLoadDelegateMessageInterceptorWithPrimaryDelegateResourceLoadingDeadAirDelegate(
          std::move(didFinishLoad), [this] { return resourceLoadingDeadAir; }, loop_);
}

void QBOnboarderBrowser::messageFromJavascript(const QString& message) {
  auto parsed = OnboarderMessage::fromJSON(message.toStdString());
  if (parsed && javascriptDelegate_)
    javascriptDelegate_->processCommandFromOnboardingHTMLWithParameters(parsed->command, parsed->parameters);
}

void QBOnboarderBrowser::runJavascript(const QString& script, std::function<void(const QVariant&)> callback) {
  if (script.isEmpty()) {
    if (callback) callback(QVariant());
    return;
  }
  if (callback)
    page()->runJavaScript(script, QWebEngineScript::MainWorld, std::move(callback));
  else
    page()->runJavaScript(script, QWebEngineScript::MainWorld);
}

bool QBOnboarderBrowser::decidePolicyForNavigation(const QUrl& url) {
  const QString scheme = url.scheme();
  if (scheme == QBOnboarderSchemeHandler::kScheme) return schemeHandler_->packageFor(url) != nullptr;
  if (scheme == "file") {
    // Only a file of the package shown here.
    auto files = schemeHandler_->packageFor(this->url());
    return files && files->containsExisting(url.toLocalFile().toStdString());
  }
  if (scheme == "http" || scheme == "https" || scheme == "mailto") {
    if (openLink_) openLink_(url);
    return false;
  }
  return false;
}

}  // namespace onboarder
