/*
 * Builds a window controller for a notice and finds the picture that goes with its title. Each
 * controller is handed the shared screens, the agent-active check and a callback into the picture
 * lookup here, so this object and the screens must outlive the controllers it makes. A title
 * without a picture, or one whose files are missing, yields no picture rather than an error.
 */
#include "Mac/Daemon/notices/QtNoticeWindows.h"

#include "Mac/Daemon/notices/NoticeTitles.h"
#include "Mac/Daemon/notices/YMNotificationWindowController.h"

namespace agent {

QtNoticeWindows::QtNoticeWindows(std::filesystem::path resourcesFolder, NoticeScreens& screens,
                                 std::function<bool()> agentIsActive)
    : folder_(std::move(resourcesFolder)), screens_(screens), agentIsActive_(std::move(agentIsActive)) {}

std::unique_ptr<NoticeWindowController> QtNoticeWindows::controllerWithNotification(const YMNotification& notice,
                                                                                   NoticeWindowReports& reports) {
  YMNotificationWindowController::Environment environment;
  environment.screens = &screens_;
  environment.imageFor = [this](const YMNotification& n) { return loadImageFromResource(n); };
  environment.agentIsActive = agentIsActive_;
  return std::make_unique<YMNotificationWindowController>(notice, reports, std::move(environment));
}

std::optional<std::filesystem::path> QtNoticeWindows::loadImageFromResource(const YMNotification& notice) {
  const auto name = notice_titles::imageName(notice.title);
  if (!name || folder_.empty()) return std::nullopt;
  const std::filesystem::path named = folder_ / std::string(*name);
  std::filesystem::path stem = named;
  stem.replace_extension();
  std::error_code error;
  for (const std::filesystem::path& candidate :
       {named, std::filesystem::path(stem.string() + ".png"), std::filesystem::path(stem.string() + ".svg")}) {
    // The error_code overload makes a missing or unreadable path count as no file instead of
    // throwing.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

}  // namespace agent
