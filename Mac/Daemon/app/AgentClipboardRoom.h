#pragma once
// The cross-computer clipboard on the agent's one clipboard: another computer's copy is
// offered there, this computer's copy announced to the computer the pointer moves to; its
// tick runs while another computer is connected (or a transfer runs). The paste windows
// follow the session: a name taken already asks in the file-replace window, a long
// transfer is listed in the paste-progress window. The cross-computer host hands its
// packets to the clipboard while the room is there.
// May call: the agent's core, its input and cross-computer rooms, the clipboard and the
// paste windows.

#include <memory>

#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"
#include "Mac/Daemon/pastewindows/QBFileReplaceWindowController.h"
#include "Mac/Daemon/pastewindows/QBPasteTransferProgressWindowController.h"
#include "Mac/Daemon/pastewindows/TravexPasteSessionViews.h"
#include "Platform/power/LogindSystemPower.h"

namespace agent {

class AgentCore;
class AgentCrossComputerRoom;
class AgentInputRoom;

class AgentClipboardRoom {
 public:
  // The core and the rooms outlive this one.
  AgentClipboardRoom(AgentCore& core, AgentInputRoom& input, AgentCrossComputerRoom& crossComputer);
  ~AgentClipboardRoom();
  AgentClipboardRoom(const AgentClipboardRoom&) = delete;
  AgentClipboardRoom& operator=(const AgentClipboardRoom&) = delete;

 private:
  AgentCrossComputerRoom& crossComputer_;

 public:
  power::LogindSystemPower clipboardPower;
  TravexPasteSessionViews pasteSessionViews;
  tp::TravexPasteboardSessionManager pasteboardManager;

 private:
  // Made once the views follow the manager; they go before the views let it go.
  std::unique_ptr<QBFileReplaceWindowController> fileReplaceWindow_;
  std::unique_ptr<QBPasteTransferProgressWindowController> pasteProgressWindow_;
};

}  // namespace agent
