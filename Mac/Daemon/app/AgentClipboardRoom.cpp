/*
 * Sets up the clipboard shared between computers, with its paste windows, and connects it to the
 * cross-computer host. Outgoing packets go from the pasteboard manager through a callback to the
 * host; incoming ones reach the manager once the host is given its pointer. The constructor makes
 * that link last and the destructor cuts it first, so the host has the manager only while the
 * windows and views are in place.
 */
#include "Mac/Daemon/app/AgentClipboardRoom.h"

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Daemon/app/AgentCore.h"
#include "Mac/Daemon/app/AgentCrossComputerRoom.h"
#include "Mac/Daemon/app/AgentInputRoom.h"
#include "Platform/desktop/ComputerName.h"

namespace agent {

namespace {

tp::TravexPasteboardSessionManager::Services clipboardServices(AgentCore& core, AgentInputRoom& input,
                                                               TravexAgentHost& travexHost, power::SystemPower& power,
                                                               TravexPasteSessionViews& views) {
  tp::TravexPasteboardSessionManager::Services services;
  services.clipboard = input.actionPlatform.clipboard;
  services.loop = &core.loop;
  // This callback and peersConnected refer to the host, which must therefore outlive the
  // pasteboard manager.
  services.sendPacket = [&travexHost](const std::string& hostId, std::vector<std::uint8_t> packet) {
    return travexHost.sendGlobalPacket(hostId, packet);
  };
  services.notifications = &core.userNotifications;
  services.localized = core.texts;
  services.power = &power;
  services.peersConnected = [&travexHost] { return travexHost.hasConnectedPeers(); };
  services.pasteReceived = [&analytics = core.analytics](const std::string& type, std::uint64_t size,
                                                         const std::string& transfer) {
    analytics.pasteboardDataReceivedOfTypeSizeTransfer(type, size, plist::Value(transfer));
  };
  // Comes after the fields are filled, so the views are handed the complete services; a callback
  // set below this line would not be there for them.
  views.observe(services);
  return services;
}

}  // namespace

// clipboardPower and pasteSessionViews are declared before the manager because its services are
// built from them.
AgentClipboardRoom::AgentClipboardRoom(AgentCore& core, AgentInputRoom& input, AgentCrossComputerRoom& crossComputer)
    : crossComputer_(crossComputer),
      pasteboardManager(clipboardServices(core, input, crossComputer.host, clipboardPower, pasteSessionViews)) {
  pasteboardManager.setHostId(crossComputer.hostId);
  pasteboardManager.setHostName(desktop::computerName());
  // The views could take part in building the services before there was a manager; only now can
  // they be given one.
  pasteSessionViews.attach(&pasteboardManager);
  QBFileReplaceWindowController::Environment fileReplaceEnvironment;
  fileReplaceEnvironment.localized = core.texts;
  fileReplaceWindow_ = QBFileReplaceWindowController::newFileReplaceWindowControllerWithSessionManager(
      pasteSessionViews, std::move(fileReplaceEnvironment), core.brandDomains);
  pasteProgressWindow_ =
      QBPasteTransferProgressWindowController::newPasteTransferProgressWindowControllerWithSource(pasteSessionViews);
  // From here on the host can hand packets over, so the manager has its host id and name, and the
  // windows exist, before this line.
  crossComputer.host.setClipboard(&pasteboardManager);
}

AgentClipboardRoom::~AgentClipboardRoom() {
  // Cut off first, so that no packet is handed to the manager while the windows and the views are
  // taken down.
  crossComputer_.host.setClipboard(nullptr);
  pasteProgressWindow_.reset();
  fileReplaceWindow_.reset();
  pasteSessionViews.attach(nullptr);
}

}  // namespace agent
