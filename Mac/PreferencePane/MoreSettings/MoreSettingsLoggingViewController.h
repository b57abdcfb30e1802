#pragma once
// The "Logging" page of the More Settings sheet, the support tool for collecting logs. One
// button starts a collection: the start time is stored in the global settings
// ("logCollectionEnabled", "logCollectionEnabledTime" as "yyyy-MM-dd HH:mm:ss"), then the
// agent and the window log to their files. The same button ends it: logging stops and the
// agent collects the logs since the stored start onto the user's desktop. The agent ends a
// collection by itself 24 hours after its start and announces it; the page follows.
//
// none: "Enable", "Thanks for helping us out" | running: "Save", "Logging has started".
//
// May call: the services. Main thread.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <optional>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneTextFieldView.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"

namespace prefpane {

class MoreSettingsLoggingViewController : public QObject, public MoreSettingsControllerProtocol {
 public:
  static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
  // A stored start that does not parse: the collection goes back this far, as the agent's
  // own time-out does.
  static constexpr std::chrono::hours kUnreadableStartSpan{24};
  // The window's log configuration and its keys.
  static constexpr const char* kXLogDomain = "com.corvane.xlog";
  static constexpr const char* kXLogLoggingKey = "com.corvane.prefpane.logging";
  static constexpr const char* kXLogOutputKey = "com.corvane.prefpane.loggingOutput";
  static constexpr std::int64_t kXLogOutputFile = 4;

  MoreSettingsLoggingViewController(MoreSettingsServices services, std::uint32_t modelId, std::uint32_t unitId);
  ~MoreSettingsLoggingViewController() override;

  // MoreSettingsControllerProtocol
  std::string settingsItemName() const override;
  QWidget* view() override;
  void deInit() override;
  void setStateData(const plist::Value&) override {}

  void enableClicked();
  void enableLogging(bool on);
  void daemonSettingsChanged(const plist::Dictionary& userInfo);

  bool logCollectionEnabled() const { return logCollectionEnabled_; }
  std::uint32_t modelId() const { return modelId_; }
  std::uint32_t unitId() const { return unitId_; }
  CorvaneTextFieldView* enableLoggingText() const { return enableLoggingText_; }
  CorvaneRoundedButtonView* enableButton() const { return enableButton_; }

 private:
  void awakeFromNib();
  void showRunning(bool running);
  MoreSettingsAgentRef agent() const { return services_.agent ? services_.agent() : nullptr; }

  MoreSettingsServices services_;
  std::uint32_t modelId_;
  std::uint32_t unitId_;
  bool logCollectionEnabled_ = false;
  QPointer<QWidget> view_;
  QPointer<CorvaneTextFieldView> enableLoggingText_;
  QPointer<CorvaneRoundedButtonView> enableButton_;
  ipc::ObserverId observer_ = ipc::kNoObserver;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace prefpane
