#include "Mac/Daemon/app/YMKeysLockStatusMenu.h"

namespace agent {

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
  install(fCapsLockMenu_, on ? items_.add(desktop::StatusItem{.title = "\u21EA"}) : 0);
}

void YMKeysLockStatusMenu::_setMuteMicrophone(bool on) {
  // No state is kept: each "on" replaces the item with a new one.
  install(fMuteMicroPhoneMenu_, on ? items_.add(desktop::StatusItem{.iconName = "MuteMic"}) : 0);
}

void YMKeysLockStatusMenu::install(std::uint32_t& slot, std::uint32_t item) {
  if (slot == item) return;
  if (slot) items_.remove(slot);
  slot = item;
}

}  // namespace agent
