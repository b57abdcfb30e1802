#include "Platform/input/QBInjector.h"

#include <linux/input-event-codes.h>

#include <string>

#include "Platform/input/DesktopCommands.h"
#include "Platform/input/IOHIDSystemUtils.h"
#include "Platform/input/KeyTables.h"
#include "Platform/input/Log.h"
#include "Platform/input/OutputQueue.h"

namespace input {
namespace {

constexpr uint16_t kButtons[] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA};

OutputQueue* output() { return OutputQueue::sharedForPosting(); }

void performDesktopCommand(DesktopCommand command) {
  if (auto handler = DesktopCommands::shared()) {
    handler->perform(command);
    return;
  }
  log(LogLevel::Warning, "QBInjector",
      "no desktop handler for " + std::string(desktopCommandName(command)) + ", command dropped");
}

bool moveToSpace(uint16_t arrowKey) {
  return QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(arrowKey, kFlagControl, true) &&
         QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(arrowKey, kFlagControl, false) &&
         QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(0x3b, 0, false);
}

}  // namespace

bool QBInjector::PostKeyboardEventVirtualKeyFlagsKeyDown(uint16_t virtualKey, uint64_t flags, bool keyDown) {
  OutputQueue* queue = output();
  if (!queue) return false;
  const uint32_t corrected = IOHIDSystemUtils::correctedScanCode(virtualKey);
  const uint16_t key = evdevKeyOfVirtualKey(static_cast<uint16_t>(corrected));
  if (key == kNoEvdevKey) return false;
  return queue->key(VirtualDevice::Keyboard, key, keyDown ? KeyAction::Down : KeyAction::Up,
                    keyDown ? modifiersOfFlags(flags) : ModifierSet{0});
}

bool QBInjector::PostMouseButton(int button, bool down, uint64_t flags) {
  OutputQueue* queue = output();
  if (!queue) return false;
  if (button < 0 || button >= static_cast<int>(std::size(kButtons))) return false;
  return queue->key(VirtualDevice::Pointer, kButtons[button], down ? KeyAction::Down : KeyAction::Up,
                    down ? modifiersOfFlags(flags) : ModifierSet{0});
}

bool QBInjector::PostDelay(runloop::Duration duration) {
  OutputQueue* queue = output();
  return queue && queue->wait(duration);
}

bool QBInjector::ReleaseAll() {
  OutputQueue* queue = output();
  return queue && queue->releaseAll();
}

void QBInjector::InjectMissionControl() { performDesktopCommand(DesktopCommand::MissionControl); }
void QBInjector::InjectAppExpose() { performDesktopCommand(DesktopCommand::AppExpose); }
void QBInjector::InjectShowDesktop() { performDesktopCommand(DesktopCommand::ShowDesktop); }
void QBInjector::InjectLaunchpad() { performDesktopCommand(DesktopCommand::Launchpad); }
void QBInjector::InjectDashboard() { performDesktopCommand(DesktopCommand::Dashboard); }

bool QBInjector::InjectMoveToLeftSpace() { return moveToSpace(0x7b); }
bool QBInjector::InjectMoveToRightSpace() { return moveToSpace(0x7c); }

}  // namespace input
