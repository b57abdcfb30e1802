#pragma once
// The panel items that mirror two states: caps lock on ("⇪") and a microphone that the
// agent muted (the icon "MuteMic"). The setters may be called from any thread; the items
// change on the main loop, in the order of the calls.

#include <atomic>
#include <cstdint>

#include "Platform/desktop/StatusItems.h"
#include "Platform/runloop/RunLoop.h"

namespace agent {

class YMKeysLockStatusMenu {
 public:
  YMKeysLockStatusMenu(desktop::StatusItems& items, runloop::RunLoop& mainLoop);
  // Turns caps lock off and removes the items (call on the main loop).
  ~YMKeysLockStatusMenu();

  void setCapsLock(bool on);
  void setMuteMicrophone(bool on);

  bool capsLocked() const { return fCapsLocked_; }

 private:
  void _setCapsLock(bool on);
  void _setMuteMicrophone(bool on);
  void install(std::uint32_t& slot, std::uint32_t item);

  desktop::StatusItems& items_;
  runloop::RunLoop& loop_;
  bool fCapsLocked_ = false;
  std::uint32_t fCapsLockMenu_ = 0;
  std::uint32_t fMuteMicroPhoneMenu_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace agent
