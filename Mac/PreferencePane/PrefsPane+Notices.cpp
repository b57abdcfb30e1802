// PrefsPane: the answers of the window's notices.

#include "Mac/Common/OtherAdditions/SystemProcessEvents.h"
#include "Mac/PreferencePane/PaneLog.h"
#include "Mac/PreferencePane/PrefsPane.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";
}

void PrefsPane::restartRequiredAnswered(int returnCode) {
  if (auto proxy = context_.link->daemonProxy()) proxy->removeRestartRequiredNotification();
  if (returnCode != 0) return;
  paneLog(kTag, 3, "Trigger reboot here");
  const int status = Utils::MDSendAppleEventToSystemProcess(corv::kEventRestart, context_.systemBusAddress);
  if (status != 0) {
    paneLog(kTag, 0, "the restart was not accepted (%d): the window stays open", status);
    return;
  }
  context_.loop->perform([host = context_.host, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) host->terminate();
  });
}

}  // namespace prefpane
