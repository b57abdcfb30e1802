#pragma once
// The "Analytics" page of the More Settings sheet: the user's opt-in to usage analytics and
// the privacy-policy link, and an explanation whose links open as the link button does. The checkbox shows the user's own choice; only the
// administrator's policy (silent mode with "share_analytics_enabled") holds the opt-in on,
// and then the checkbox is on and cannot be changed. Developer mode has no say in it.
//
// May call: the services. Main thread.

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/CorvUIControls/CorvaneURLButtonView.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"

namespace prefpane {

class MoreSettingsAnalyticsViewController : public QObject,
                                            public MoreSettingsControllerProtocol,
                                            public CorvaneWebKitTextFieldLinkDelegate {
 public:
  static constexpr const char* kPrivacyPolicyAddress = "https://%CorvURLDomain%/legal/product-privacy-policy.html";

  explicit MoreSettingsAnalyticsViewController(MoreSettingsServices services);
  ~MoreSettingsAnalyticsViewController() override;

  // MoreSettingsControllerProtocol
  std::string settingsItemName() const override;
  QWidget* view() override;
  void deInit() override {}
  // The developer mode of a sibling's record; it does not hold the opt-in.
  void setStateData(const plist::Value& stateData) override;

  void loadGlobalPreferences();
  void saveGlobalPreferences();
  // Shown: the opt-in applied again as last read.
  void viewWillAppear();
  void enableDisableAnalyticsAction();
  void privacyURLClicked();
  // CorvaneWebKitTextFieldLinkDelegate: a link of the explanation.
  void linkClicked(const QUrl& url) override;
  // The privacy policy's address for the user's region, in the texts of the sheet's window.
  QUrl privacyPolicyURL() const;

  // The opt-in is held on by the administrator's policy.
  bool devModeStatus() const { return devModeStatus_; }
  bool developerModeOn() const { return developerModeOn_; }
  CorvaneCheckboxView* enableAnalyticsOutlet() const { return enableAnalyticsOutlet_; }
  CorvaneWebKitTextField* analyticsDescriptionOutlet() const { return analyticsDescriptionOutlet_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply();

  MoreSettingsServices services_;
  bool devModeStatus_ = false;
  bool developerModeOn_ = false;
  QPointer<QWidget> view_;
  QPointer<CorvaneWebKitTextField> analyticsDescriptionOutlet_;
  QPointer<CorvaneCheckboxView> enableAnalyticsOutlet_;
  QPointer<CorvaneURLButtonView> privacyURLButton_;
};

}  // namespace prefpane
