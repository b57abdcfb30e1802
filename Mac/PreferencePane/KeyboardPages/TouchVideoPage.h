#pragma once
// The page of the touchpad or the touch mouse, made from its catalogue row and its touch
// table: tabs of choice popups and sliders beside hover zones over the gesture video. The
// controls are the state: they are filled from the device's settings by the table's read
// rules and written back whole, in the table's key order, at every change, with the
// gesture interlocks of each device (finger counts that cannot be shared, one-finger drag
// going with tap to click) in code. Main thread.

#include <QSlider>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Mac/CorvUIControls/CorvanePopupButtonView.h"
#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClass.h"
#include "Mac/PreferencePane/KeyboardPages/PullDownListener.h"
#include "Mac/PreferencePane/KeyboardPages/TouchPageTables.h"
#include "Mac/PreferencePane/Pages/ViewWithVideoController.h"

namespace prefpane::keyboardpages {

class TouchVideoPage : public ViewWithVideoController {
 public:
  static constexpr const char* kOneFingerDragKey = "touchpadOneFingerDrag";
  static constexpr std::uint32_t kGlobalSettings = 0xFFFF;
  TouchVideoPage(std::string nibName, std::uint32_t modelId, std::shared_ptr<PrefDeviceModel> model,
                 const KeyboardPageClass& pageClass, const EditorServices& services);
  ~TouchVideoPage() override;

  const TouchPageTable& table() const { return table_; }
  // The maker of the player the page's looper plays through, for a page that has no window
  // (set before its view loads); without one, the window's (PageShell::pagePlayers()).
  void setChapterPlayers(ChapterPlayer::Maker players) { chapterPlayers_ = std::move(players); }
  CorvanePopupButtonView* choice(const std::string& outlet) const;
  QSlider* slider(const std::string& outlet) const;
  // A choice popup's action: the device's interlocks, then the change written.
  void choiceChanged(CorvanePopupButtonView* sender);
  // The More Settings sheet's global settings, about to be stored.
  void globalSettingsChanged(const plist::Dictionary& globalSettings);

  std::string getVideoProductName() const override { return table_.videoProductName; }
  std::string getMovieBaseName() const override { return table_.movieBaseName; }
  std::string getMovieExtension() const override { return "mov"; }
  std::int64_t videoChapterFromTag(std::int64_t tag) const override;

  std::optional<plist::Dictionary> getCurrentUISettingsForProfilePath(const std::string& path) override;
  void setAllPreferencesForProfilePath(const plist::Dictionary& settings, const std::string& path) override;
  void valueChanged(QObject* sender) override;
  void viewDidSlideOnScreen() override;
  void downloadNewSoftwareInfoButtonAction(QWidget* sender) override;
  void newSoftwareInstallNotification(const ipc::Notification& notification) override;

 protected:
  QWidget* loadNib() override;

 private:
  bool isTouchpad() const { return identity_.behaviour == PageBehaviour::Touchpad; }
  int index(const char* outlet) const;
  void select(const char* outlet, int item);
  bool isOn(const char* outlet) const;
  void touchpadInterlocks(const std::string& outlet);
  void touchMouseInterlocks(const std::string& outlet);
  void touchMouseGestureConflicts(CorvanePopupButtonView* sender, int item);
  void disableOneFingerDrag();
  void updateSecondaryClickPopupText();
  std::int64_t writtenValue(const TouchChoice& control, bool flag) const;
  void recordAnalytics(const QObject* sender) const;

  const PageIdentity& identity_;
  const TouchPageTable& table_;
  std::map<std::string, QPointer<CorvanePopupButtonView>> choices_;
  std::map<std::string, QPointer<QSlider>> sliders_;
  QObject anchor_;
  ChapterPlayer::Maker chapterPlayers_;  // the page's own; empty: the window's
  // An opened popup makes the zone under the pointer the active one.
  PullDownListener pullDowns_{[this](CorvanePopupButtonView*) { pullDownDidOpen(); }};
  bool filling_ = false;
};

}  // namespace prefpane::keyboardpages
