#pragma once
// Which modifier keys the user holds, where no X server tells it (a Wayland session):
//   EvdevModifierState     the keyboards' own key state (EVIOCGKEY on /dev/input/event*),
//                          where the user may read them (the input group, a seat ACL);
//   InjectedModifierState  otherwise the modifiers the agent's own virtual keyboard holds
//                          (the output queue it is handed): a user's Shift on a real
//                          keyboard is then not seen.
// makeModifierStateWithoutX() takes the first that applies and says in the log which.

#include <linux/input-event-codes.h>

#include <bitset>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/input/KeyTables.h"

namespace input {

class OutputQueue;

class ModifierState {
 public:
  virtual ~ModifierState() = default;
  virtual ModifierSet held() = 0;
  // What the state is read from, for the log.
  virtual std::string source() const = 0;

  bool shiftHeld() { return held() & (modifierOfEvdevKey(KEY_LEFTSHIFT) | modifierOfEvdevKey(KEY_RIGHTSHIFT)); }
  bool altHeld() { return held() & (modifierOfEvdevKey(KEY_LEFTALT) | modifierOfEvdevKey(KEY_RIGHTALT)); }
};

class EvdevModifierState : public ModifierState {
 public:
  // Reads one device's key bits (EVIOCGKEY, or its supported keys with EVIOCGBIT when
  // `supported`); false when the device does not answer.
  using KeyBitsReader = std::function<bool(int fd, bool supported, std::bitset<KEY_CNT>& bits)>;
  static KeyBitsReader kernelReader();

  // The keyboards among `folder`'s event nodes that this process may read: devices that
  // have both Shift keys. Empty when none.
  static std::unique_ptr<EvdevModifierState> open(const std::filesystem::path& folder = "/dev/input",
                                                  KeyBitsReader reader = kernelReader());
  ~EvdevModifierState() override;

  ModifierSet held() override;
  std::string source() const override;
  std::size_t keyboards() const { return fds_.size(); }

 private:
  EvdevModifierState(std::vector<int> fds, KeyBitsReader reader) : fds_(std::move(fds)), reader_(std::move(reader)) {}
  std::vector<int> fds_;
  KeyBitsReader reader_;
};

class InjectedModifierState : public ModifierState {
 public:
  // The queue must outlive the state.
  explicit InjectedModifierState(OutputQueue& queue) : queue_(queue) {}
  ModifierSet held() override;
  std::string source() const override { return "the agent's own virtual keyboard"; }

 private:
  OutputQueue& queue_;
};

// True in a Wayland session (XDG_SESSION_TYPE, else WAYLAND_DISPLAY): an X server there
// (Xwayland) sees the keyboard only while one of its own windows has the focus, so its
// modifier state is not the user's.
bool waylandSession();

// The modifiers held on the agent's own virtual keyboard are those of `queue`, which must
// outlive the state.
std::unique_ptr<ModifierState> makeModifierStateWithoutX(OutputQueue& queue,
                                                         const std::filesystem::path& folder = "/dev/input",
                                                         EvdevModifierState::KeyBitsReader reader =
                                                             EvdevModifierState::kernelReader());

}  // namespace input
