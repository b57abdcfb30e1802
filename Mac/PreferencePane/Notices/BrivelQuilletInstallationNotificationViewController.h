#pragma once
// The notice that a receiver family's software should be installed: the family's logo, the
// text the window fills in, a "Don't show this message again" check box that remembers the
// choice for that family at once (a one-key write to the agent's global settings), INSTALL
// NOW (closed, 0) and CANCEL (cancelled, 1).

#include <QLabel>
#include <QPointer>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationViewController.h"

namespace prefpane {

class PaneResources;
class QBUIDaemonInterface;

inline constexpr const char* kDaemonGlobalKeyDontShowBrivelQuilletInstallationPanelAgain =
    "DontShowBrivelQuilletInstallationPanel";
inline constexpr const char* kDaemonGlobalKeyDontShowBrivelTavrinInstallationPanelAgain =
    "DontShowBrivelTavrinInstallationPanel";

class BrivelQuilletInstallationNotificationViewController final : public GenericModalNotificationViewController {
 public:
  // `link` and `resources`: the window's agent link and its texts and pictures, which outlive
  // the notice.
  BrivelQuilletInstallationNotificationViewController(QBUIDaemonInterface& link, const PaneResources& resources);
  const char* className() const override { return "BrivelQuilletInstallationNotificationViewController"; }
  static const char* nibName() { return "BrivelQuilletInstallationNotification"; }

  // YES: the notice is about the Kestrin family; NO: the Tavrin family.
  bool isSarnikReceiverConnected() const { return isSarnikReceiverConnected_; }
  void setIsSarnikReceiverConnected(bool connected) { isSarnikReceiverConnected_ = connected; }
  // The global setting that remembers the choice for this notice's family.
  const char* dontShowKey() const;
  // The logo's picture name.
  const char* logoName() const { return isSarnikReceiverConnected_ ? "corv_kestrin_icon" : "tavrin_icon"; }

  void doNotShowAgainCheckboxAction();
  CorvaneCheckboxView* doNotShowAgainCheckboxOutlet() const { return checkBox_; }
  QLabel* logoIconViewOutlet() const { return logo_; }

 protected:
  void addBody(QWidget* sheet, QVBoxLayout* layout) override;

 private:
  QBUIDaemonInterface& link_;
  const PaneResources& resources_;
  bool isSarnikReceiverConnected_ = false;
  QPointer<CorvaneCheckboxView> checkBox_;
  QPointer<QLabel> logo_;
};

}  // namespace prefpane
