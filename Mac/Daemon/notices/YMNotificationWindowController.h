#pragma once
// The window of one notice: a frameless tool window on top of the others that never
// takes the focus, translucent, on every workspace; placed by the notice's style, faded
// in and out (slid in and out under the menu bar for the microphone's kind), and
// reporting its appearance, its disappearance, hovering and clicks to the centre.

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <functional>
#include <memory>

#include "Mac/Daemon/notices/NoticeScreens.h"
#include "Mac/Daemon/notices/NoticeWindowController.h"

namespace agent {

class YMNotificationWindowView;

class YMNotificationWindowController : public QObject, public NoticeWindowController {
 public:
  struct Environment {
    NoticeScreens* screens = nullptr;
    // The picture of a title, or none (see QtNoticeWindows).
    std::function<std::optional<std::filesystem::path>(const YMNotification&)> imageFor;
    // True while the agent is the active application.
    std::function<bool()> agentIsActive;
  };

  YMNotificationWindowController(const YMNotification& notice, NoticeWindowReports& reports, Environment environment);
  ~YMNotificationWindowController() override;

  void show() override;
  void close() override;
  bool tryClose() override;
  void setNotification(const YMNotification& notice) override;
  void setNewImage(const std::filesystem::path& image) override;

  // The view's calls.
  void willClose();
  void clickedNotification();
  bool viewShouldHilite() const;
  // The screens changed: the window goes to the resting square at the top right.
  void displayChanged();

  QWidget* window() const { return window_.get(); }
  YMNotificationWindowView* view() const { return _notificationWindowView; }
  const YMNotification& notification() const { return _notification; }
  bool isVisible() const { return _visible; }

  static std::optional<QPixmap> pixmapOf(const std::filesystem::path& image, QSize size);

 private:
  void place();
  void startSlide(const QRect& from, const QRect& to);
  void startFade(int milliseconds, double to);
  void animationEnded();
  void makeSticky();
  NoticeScreen firstScreen() const;

  YMNotification _notification;
  NoticeWindowReports& reports_;
  Environment environment_;
  std::unique_ptr<QWidget> window_;
  YMNotificationWindowView* _notificationWindowView = nullptr;
  bool _visible = false;
  std::unique_ptr<QPropertyAnimation> _animation;
  std::unique_ptr<QPropertyAnimation> _animation_slide;
  NoticeScreens::ObserverId screensObserver_ = 0;
};

}  // namespace agent
