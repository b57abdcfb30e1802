#pragma once
// The onboarding web view (Qt WebEngine). Its pages come from the package scheme handler;
// a user script gives each page the object NativeOnboarder, whose one method sendMessage
// reaches the host over a web channel (calls made before the channel is up wait in the page
// and go out in order). A message is JSON with a "command" and optional "parameters".
// Navigations leave the view only for web and mail addresses, which go to the default
// browser; file addresses load only inside the package shown; anything else stays put. The
// view has no context menu, and its profile keeps nothing on disk.

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>

#include "Mac/Onboarder/OnboarderBridge.h"
#include "Mac/Onboarder/QBOnboarderSchemeHandler.h"
#include "Mac/Onboarder/WebFrameLoadDelegateMessageInterceptor.h"
#include "Platform/plist/Value.h"

class QWebChannel;

namespace onboarder {

class QBOnboarderJavascriptDelegate {
 public:
  virtual ~QBOnboarderJavascriptDelegate() = default;
  virtual bool processCommandFromOnboardingHTMLWithParameters(const std::string& command,
                                                              const std::optional<plist::Value>& parameters) = 0;
};

class QBOnboarderBrowser : public QWebEngineView {
  Q_OBJECT
 public:
  // `loop` (its maker's, which outlives the view) runs the finished loads' dead air.
  explicit QBOnboarderBrowser(runloop::RunLoop& loop, QWidget* parent = nullptr);
  ~QBOnboarderBrowser() override;

  // Quiet time after the last finished load before the load counts as finished.
  double resourceLoadingDeadAir = 0.25;

  QBOnboarderSchemeHandler& schemeHandler() { return *schemeHandler_; }
  QWebEngineProfile& profile() { return *profile_; }

  void setJavascriptDelegate(QBOnboarderJavascriptDelegate* delegate) { javascriptDelegate_ = delegate; }
  // With a delegate, the debounced "finished"; none clears it.
  void setFrameLoadDelegate(std::function<void()> didFinishLoad);
  // Where links and the page's own navigations to the web go.
  void setOpenLink(std::function<bool(const QUrl&)> openLink) { openLink_ = std::move(openLink); }

  // A message of the page: JSON with a "command" (anything else is ignored).
  void messageFromJavascript(const QString& message);
  // Evaluates the script in the page; the callback gets its result (invalid for none).
  void runJavascript(const QString& script, std::function<void(const QVariant&)> callback = {});

  // Whether the view lets a navigation load in place; web and mail addresses go to the
  // default browser instead.
  bool decidePolicyForNavigation(const QUrl& url);

  // The user script that makes NativeOnboarder.
  static QString bridgeScript();

 private:
  QWebEngineProfile* profile_;
  QBOnboarderSchemeHandler* schemeHandler_;
  QWebChannel* channel_;
  OnboarderBridge* bridge_;
  QBOnboarderJavascriptDelegate* javascriptDelegate_ = nullptr;
  std::function<bool(const QUrl&)> openLink_;
  std::unique_ptr<WebFrameLoadDelegateMessageInterceptor> webFrameLoadDelegateMessageInterceptor_;
  runloop::RunLoop& loop_;
};

}  // namespace onboarder
