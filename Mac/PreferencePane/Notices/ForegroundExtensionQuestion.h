#pragma once
// The question whether the agent may enable the suite's GNOME Shell extension, which tells
// it which application's window is in front (so that application-specific settings follow
// it) and nothing else. Asked once the window has grown, on a GNOME session under Wayland
// (the only session whose application in front comes from the extension), through the
// window's modal queue, only while the agent's global settings hold no answer.
//
// "Allow" stores true and "Don't allow" false under the agent's global setting
// `desktop::GnomeShellForegroundSource::kAgreedSettingKey`, as a one-key dictionary (the
// agent merges global settings key by key); the agent, seeing that setting change, enables
// the extension at once. A sheet the window ends itself (to make way for the
// successor-product notice, or for want of a window) stores nothing: the question comes
// again at the window's next start.
//
// May call: the agent proxy (reads and one write of the global settings), the queue. Main thread.

#include <functional>
#include <memory>

#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Platform/desktop/SessionDesktop.h"

namespace prefpane {

class PaneResources;
class QBDaemonProxy;

class ForegroundExtensionQuestion final : public GenericModalNotificationWithTitleViewController {
 public:
  using ProxySource = std::function<std::shared_ptr<QBDaemonProxy>()>;

  // The window's texts (Localizable.strings).
  static constexpr const char* kTitleKey = "FOREGROUND_EXTENSION_TITLE";
  static constexpr const char* kTextKey = "FOREGROUND_EXTENSION_TEXT";
  static constexpr const char* kAllowKey = "FOREGROUND_EXTENSION_ALLOW";
  static constexpr const char* kDontAllowKey = "FOREGROUND_EXTENSION_DONT_ALLOW";

  // Queues the question when it is due: a GNOME session under Wayland, an agent whose
  // global settings were read and hold no answer, and no such question queued or shown.
  // `agent` gives the agent's proxy when the user answers; the question's texts come from
  // `resources` (the window's, which outlive it). True when queued.
  static bool scheduleIfDue(ModalNotificationQueue& queue, desktop::SessionKind session, ProxySource agent,
                            const PaneResources& resources);

  ForegroundExtensionQuestion(ProxySource agent, const PaneResources& resources);
  const char* className() const override { return "ForegroundExtensionQuestion"; }

 protected:
  QWidget* loadSheet() override;

 private:
  void store(bool agreed);

  ProxySource agent_;
};

}  // namespace prefpane
