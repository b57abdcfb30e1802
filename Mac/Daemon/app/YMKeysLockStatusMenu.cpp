#include "Mac/Daemon/app/YMKeysLockStatusMenu.h"

namespace agent {

namespace {
// An item that shows a text or an icon of the theme.
desktop::StatusItem statusItem(std::string title, std::string iconName) {
  desktop::StatusItem item;
  item.title = std::move(title);
  item.iconName = std::move(iconName);
  return item;
}
}  // namespace

YMKeysLockStatusMenu::YMKeysLockStatusMenu(desktop::StatusItems& items, runloop::RunLoop& mainLoop)
    : items_(items), loop_(mainLoop) {}

YMKeysLockStatusMenu::~YMKeysLockStatusMenu() {
  *alive_ = false;
  _setCapsLock(false);
  install(fCapsLockMenu_, 0);
  install(fMuteMicroPhoneMenu_, 0);
}

void YMKeysLockStatusMenu::setCapsLock(bool on) {
  std::weak_ptr<bool> alive = alive_;
  loop_.perform([this, alive, on] {
    if (alive.lock()) _setCapsLock(on);
  });
}

void YMKeysLockStatusMenu::setMuteMicrophone(bool on) {
  std::weak_ptr<bool> alive = alive_;
  loop_.perform([this, alive, on] {
    if (alive.lock()) _setMuteMicrophone(on);
  });
}

void YMKeysLockStatusMenu::_setCapsLock(bool on) {
  if (on == fCapsLocked_) return;
  fCapsLocked_ = on;
  install(fCapsLockMenu_, on ? items_.add(statusItem("\u21EA", {})) : 0);
}

void YMKeysLockStatusMenu::_setMuteMicrophone(bool on) {
  // No state is kept: each "on" replaces the item with a new one.
  install(fMuteMicroPhoneMenu_, on ? items_.add(statusItem({}, "MuteMic")) : 0);
}

void YMKeysLockStatusMenu::install(std::uint32_t& slot, std::uint32_t item) {
  if (slot == item) return;
  if (slot) items_.remove(slot);
  slot = item;
}

}  // namespace agent
