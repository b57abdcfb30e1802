#pragma once
// The page of a keyboard of the family with hotspots, made from its catalogue row: the
// keyboard's picture with a hotspot over every assignable key on the first tab, a row per
// host channel on the second, the F-keys checkbox and, as the row says, the
// application-specific settings button, the guided tour once per device, the new-software
// notice, the hotspot colours of the device's variant, and the control table a subclass
// swaps in after its parent's layout. Main thread.

#include <QCheckBox>
#include <QLabel>

#include <map>
#include <string>

#include "Mac/CorvUIControls/CorvaneRoundedDualImageButtonView.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClass.h"
#include "Mac/PreferencePane/Pages/KeyboardWithHotspotsBaseController.h"

namespace prefpane::keyboardpages {

class HotspotKeyboardPage : public KeyboardWithHotspotsBaseController {
 public:
  static constexpr int kPageWidth = kKeyboardPageWidth;
  static constexpr int kPageHeight = 520;
  static constexpr const char* kOnboardingOpenedKey = "onboardingOpened";

  HotspotKeyboardPage(std::string nibName, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
                      const KeyboardPageClass& pageClass, const EditorServices& services);

  const PageIdentity& identity() const { return identity_; }
  // A hotspot outlet by its catalogue name, or null.
  CorvaneBezierPathHotspotView* hotspotOutlet(const std::string& name) const;
  const std::vector<QPointer<QLabel>>& channelLeds() const { return leds_; }
  bool onboardingOpened = false;
  QPointer<CorvaneRoundedDualImageButtonView> appSpecificSettingsButtonOutlet;

  QLabel* getDeviceImage() const override { return qobject_cast<QLabel*>(sideDeviceImage.data()); }
  double imageLeadingSpaceForTabIndex(std::int64_t index) override;
  bool hoplineTabIsOpen() override;
  void hoplineTabOpenStateChanged(bool open) override;
  QWidget* appSpecificSettingsButton() const override;
  // The button's action: the window's application-specific settings popup opens.
  void appSpecificSettingsButtonClicked();
  // The restore button's action: the window asks to confirm, then restores; for an
  // application profile with a plug-in the confirmation, where the page has one, names the
  // application.
  void restoreDefaultSettingsClicked();
  virtual const char* pluginRestoreConfirmationKey() const { return nullptr; }
  void viewDidSlideOnScreen() override;
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override;
  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string& path) override;
  void updateHotspotColor() override;
  void downloadNewSoftwareInfoButtonAction(QWidget* sender) override;
  void newSoftwareInstallNotification(const ipc::Notification& notification) override;

 protected:
  QWidget* loadKeyboardNib() override;
  void awakeFromNib() override;
  // The page's tabs (keys first) and the one with the host channels.
  virtual std::vector<const char*> tabTitles() const { return {"KEYS", "CHANNELS"}; }
  virtual int channelTabIndex() const { return 1; }
  // The left Fn key's hotspot beside the right one's.
  virtual bool hasLeftFnHotspot() const { return true; }
  // A page's own parts of its view, made after the family's; its own last loading steps.
  virtual void addOwnParts(QWidget&) {}
  virtual void finishLoading() {}
  // For an application profile whose plug-in the device supports, the agent puts the
  // plug-in's assignments back and the page reads its settings again; whether it did.
  bool restorePluginAssignmentsOfProfile();
  QWidget* root() const { return root_; }

 private:
  bool keepsOnboardingFlag() const;
  // The keys at their rectangles of the geometry record of the variant's picture, over the
  // picture where the label draws it, where the window's resources hold a record; else they
  // stay in their row. Where the picture is drawn (the form's place at the label's left
  // without a record).
  QRect layOutKeysFromPictureGeometry(const QLabel& picture);
  void onboardingSlideIn(bool withNotice);

  const PageIdentity& identity_;
  std::map<std::string, QPointer<CorvaneBezierPathHotspotView>> hotspots_;
  std::vector<QPointer<QLabel>> leds_;
  QPointer<QWidget> root_;  // the page's view, from its making on
};

}  // namespace prefpane::keyboardpages
