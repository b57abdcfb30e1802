#pragma once
// What the notice centre needs of a notice's window, and what a window reports back.
// The centre owns each controller in its on-screen table; a controller that has left the
// table is destroyed and reports nothing more.

#include <filesystem>
#include <memory>
#include <optional>

#include "Mac/Daemon/notices/YMNotification.h"

namespace agent {

class NoticeWindowController;

// The centre's side, called on the main thread; `window` is the reporting controller.
class NoticeWindowReports {
 public:
  virtual ~NoticeWindowReports() = default;
  virtual void notificationDidShow(NoticeWindowController& window, const YMNotification& notice) = 0;
  virtual void notificationDidClose(NoticeWindowController& window, const YMNotification& notice) = 0;
  virtual void willCloseNotification(NoticeWindowController& window, const YMNotification& notice) = 0;
  virtual void clickedNotification(NoticeWindowController& window, const YMNotification& notice) = 0;
};

class NoticeWindowController {
 public:
  virtual ~NoticeWindowController() = default;
  virtual void show() = 0;
  virtual void close() = 0;
  // False when closing waits for the pointer to leave the window.
  virtual bool tryClose() = 0;
  virtual void setNotification(const YMNotification& notice) = 0;
  virtual void setNewImage(const std::filesystem::path& image) = 0;
};

// The windows' class side: a new controller for a notice, and the picture of a notice's
// title (none when it has no row or the file is missing).
class NoticeWindows {
 public:
  virtual ~NoticeWindows() = default;
  virtual std::unique_ptr<NoticeWindowController> controllerWithNotification(const YMNotification& notice,
                                                                             NoticeWindowReports& reports) = 0;
  virtual std::optional<std::filesystem::path> loadImageFromResource(const YMNotification& notice) = 0;
};

}  // namespace agent
