#pragma once
// The agent's notice windows on Qt: controllers for the centre, and the pictures of the
// titles from the agent's resources ("Notices" in its resources folder; a picture named
// "x.png" or "x" is the file of that name, else "x.png", else the drawing "x.svg").

#include <filesystem>
#include <functional>

#include "Mac/Daemon/notices/NoticeScreens.h"
#include "Mac/Daemon/notices/NoticeWindowController.h"

namespace agent {

class QtNoticeWindows : public NoticeWindows {
 public:
  QtNoticeWindows(std::filesystem::path resourcesFolder, NoticeScreens& screens,
                  std::function<bool()> agentIsActive = {});

  std::unique_ptr<NoticeWindowController> controllerWithNotification(const YMNotification& notice,
                                                                     NoticeWindowReports& reports) override;
  std::optional<std::filesystem::path> loadImageFromResource(const YMNotification& notice) override;

 private:
  std::filesystem::path folder_;
  NoticeScreens& screens_;
  std::function<bool()> agentIsActive_;
};

}  // namespace agent
