#pragma once
// The window that asks the user to switch devices off and on again: a heading, an
// introductory line, a line about the devices, three instruction lines and OK. The agent
// shows one for each request of the driver extension's activation; the uninstaller makes
// one in its uninstall mode, prepares it at launch and shows it after a removal that needs
// a power cycle.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "Mac/Common/Gui/PowerCycleWindow.h"

namespace corv {

class QBDevicePowerCycleRequiredWindowController : public PowerCycleWindow {
 public:
  // A text by its key ("TitleText", "FirstRowText", "DeviceListText", "Line1InfoText",
  // "Line2InfoText", "Line3InfoText", "DevicePowerCycleRequiredButtonTitle"); none given
  // or empty: the suite's English text.
  using Localized = std::function<std::string(const std::string& key)>;

  static std::unique_ptr<QBDevicePowerCycleRequiredWindowController> devicePowerCycleRequiredWindowController(
      Localized localized = {});
  static std::unique_ptr<QBDevicePowerCycleRequiredWindowController> initForUninstall(Localized localized = {});
  ~QBDevicePowerCycleRequiredWindowController() override;

  void showDevicePowerCycleRequiredNotification() override;
  void showDevicePowerCycleRequiredNotificationOnDone(std::function<void(int)> done) override;
  void showWindow();
  void onOKAction();
  void applicationDidBecomeActive();

  bool showingWindow() const { return showingWindow_; }
  bool uninstall() const { return uninstall_; }
  QWidget* window();  // loaded on first use
  QPushButton* okButton() { return window(), okButton_; }
  QLabel* titleTextLabel() { return window(), titleTextLabel_; }

  static std::string defaultText(const std::string& key);

 private:
  explicit QBDevicePowerCycleRequiredWindowController(Localized localized, bool uninstall);
  void awakeFromNib();
  std::string text(const std::string& key) const;

  Localized localized_;
  bool uninstall_ = false;
  bool showingWindow_ = false;
  std::function<void(int)> onDone_;
  std::unique_ptr<QWidget> window_;
  QPushButton* okButton_ = nullptr;
  QLabel* titleTextLabel_ = nullptr;
  QLabel* firstRowTextLabel_ = nullptr;
  QLabel* deviceListTextLabel_ = nullptr;
  QLabel* line1TextLabel_ = nullptr;
  QLabel* line2TextLabel_ = nullptr;
  QLabel* line3TextLabel_ = nullptr;
};

}  // namespace corv
