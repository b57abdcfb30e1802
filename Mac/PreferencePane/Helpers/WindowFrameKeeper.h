#pragma once
// Keeps the settings window's size and place between starts, in the host application's
// defaults (the user's settings folder): the frame last closed is given back at the next
// start, never smaller than what the window's content needs; without one the window opens
// at the size its content asks for.
//
// May call: the window it keeps, the host's defaults. Main thread.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace defaults {
class UserDefaults;
}

namespace prefpane {

class WindowFrameKeeper final : public QObject {
 public:
  static constexpr const char* kWindowFrameKey = "NSWindow Frame CorvBrivelWindow";

  // Sizes and places the window (not shown yet, or shown) and saves its frame when it closes.
  WindowFrameKeeper(QWidget& window, defaults::UserDefaults& hostDefaults);
  // The window's frame now, into the defaults.
  void save();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restore();

  QPointer<QWidget> window_;
  defaults::UserDefaults& defaults_;
};

}  // namespace prefpane
