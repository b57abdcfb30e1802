#pragma once
// What the agent shows on the screen and in the panel: the panel's status items and the
// lock keys' menu among them, the on-screen notices (their centre on the main loop, their
// windows on Qt's screens, shown once the desktop's session services are on the bus), the
// on-screen display dispatcher the feature implementations, the legacy devices and the
// microphone post to, the user's history of update notices, and the session's display
// the windows follow. Its members are made in the order they are declared and end in the
// reverse order.
// May call: the agent's core, the notices, the updates' history and Platform's desktop.

#include "Mac/Daemon/app/YMKeysLockStatusMenu.h"
#include "Mac/Daemon/app/YMTheatre.h"
#include "Mac/Daemon/notices/NoticeScreens.h"
#include "Mac/Daemon/notices/QtNoticeWindows.h"
#include "Mac/Daemon/notices/YMNotificationCenter.h"
#include "Mac/Daemon/updates/FileNotificationHistory.h"
#include "Platform/desktop/DesktopSessionServices.h"
#include "Platform/desktop/StatusNotifierItems.h"
#include "Platform/desktop/SystemdManagerDisplay.h"

namespace agent {

class AgentCore;
class AgentWindowApplication;

class AgentOnScreenRoom {
 public:
  // The core outlives the room.
  explicit AgentOnScreenRoom(AgentCore& core);
  AgentOnScreenRoom(const AgentOnScreenRoom&) = delete;
  AgentOnScreenRoom& operator=(const AgentOnScreenRoom&) = delete;

  desktop::StatusNotifierItems panelItems;
  YMKeysLockStatusMenu keysLockStatusMenu;
  desktop::DesktopSessionServices desktopSession;
  QtNoticeScreens noticeScreens;
  QtNoticeWindows noticeWindows;
  YMNotificationCenter noticeCenter;
  // The on-screen display dispatcher, its notices shown by the notice centre.
  YMTheatre theatre;
  // The user's own history of update notices and firmware requests, for the delegate and
  // the update client.
  FileNotificationHistory notificationHistory;
  // A graphical session that starts names its display through the systemd user manager:
  // the windows follow it (at once where theirs went away).
  desktop::SystemdManagerDisplay sessionDisplay;

 private:
  // The windows ask the session for their display while the room is there.
  struct SessionDisplayAsked {
    SessionDisplayAsked(AgentWindowApplication& windows, desktop::SystemdManagerDisplay& display);
    ~SessionDisplayAsked();
    AgentWindowApplication& windows;
  };
  const SessionDisplayAsked sessionDisplayAsked_;
};

}  // namespace agent
