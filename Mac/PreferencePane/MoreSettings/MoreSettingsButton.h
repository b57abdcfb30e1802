#pragma once
// A device page's more-settings button: a click opens the More Settings sheet with the
// device's page (of the class its device page class names) and, when Shift and Control are
// held, when a log collection runs (the global "logCollectionEnabled") or when the button
// was held longer than 3.0 s, the logging page for the device. The press is timed on the
// window's loop clock; the window that shows the page opens the sheet.
//
// Main thread.

#include <QAbstractButton>
#include <QPointer>

#include <chrono>

#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"

namespace prefpane {

class DeviceViewController;
class MoreSettingsWindow;

class MoreSettingsButton : public QObject {
 public:
  static constexpr std::chrono::milliseconds kLongPress{3000};

  // moreSettingsClicked: the sheet for the page, given the keys held and how long the
  // button was held.
  static void moreSettingsClicked(DeviceViewController& page, MoreSettingsWindow& pane,
                                  const MoreSettingsServices& services,
                                  Qt::KeyboardModifiers modifiers, std::chrono::steady_clock::duration held);
  // Whether the logging page goes into the sheet.
  static bool addsLoggingPage(Qt::KeyboardModifiers modifiers, bool logCollectionEnabled,
                              std::chrono::steady_clock::duration held);

  // Makes the page's more-settings button open the sheet (once per button).
  static void attach(DeviceViewController& page, MoreSettingsWindow& pane);

 private:
  MoreSettingsButton(QAbstractButton* button, DeviceViewController& page, MoreSettingsWindow& pane);

  QPointer<QAbstractButton> button_;
  DeviceViewController& page_;
  MoreSettingsWindow& pane_;
  std::chrono::steady_clock::time_point pressedAt_{};
};

}  // namespace prefpane
