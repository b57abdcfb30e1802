#include "Platform/input/ModifierState.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "Platform/input/Log.h"
#include "Platform/input/OutputQueue.h"

namespace input {
namespace {

constexpr const char* kTag = "ModifierState";
// A machine has a few keyboards; a folder full of nodes is read no further than this.
constexpr std::size_t kMaxDevices = 64;

}  // namespace

EvdevModifierState::KeyBitsReader EvdevModifierState::kernelReader() {
  return [](int fd, bool supported, std::bitset<KEY_CNT>& bits) {
    std::array<unsigned char, (KEY_CNT + 7) / 8> bytes{};
    const int result = supported ? ::ioctl(fd, EVIOCGBIT(EV_KEY, bytes.size()), bytes.data())
                                 : ::ioctl(fd, EVIOCGKEY(bytes.size()), bytes.data());
    if (result < 0) return false;
    bits.reset();
    for (std::size_t i = 0; i < KEY_CNT; ++i)
      if (bytes[i / 8] & (1u << (i % 8))) bits.set(i);
    return true;
  };
}

std::unique_ptr<EvdevModifierState> EvdevModifierState::open(const std::filesystem::path& folder, KeyBitsReader reader) {
  std::vector<std::filesystem::path> nodes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("event", 0) == 0) nodes.push_back(entry.path());
  }
  std::sort(nodes.begin(), nodes.end());
  if (nodes.size() > kMaxDevices) nodes.resize(kMaxDevices);
  std::vector<int> fds;
  for (const auto& node : nodes) {
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;  // not the user's to read
    std::bitset<KEY_CNT> supported;
    if (reader(fd, true, supported) && supported.test(KEY_LEFTSHIFT) && supported.test(KEY_RIGHTSHIFT))
      fds.push_back(fd);
    else
      ::close(fd);
  }
  if (fds.empty()) return nullptr;
  return std::unique_ptr<EvdevModifierState>(new EvdevModifierState(std::move(fds), std::move(reader)));
}

EvdevModifierState::~EvdevModifierState() {
  for (int fd : fds_) ::close(fd);
}

ModifierSet EvdevModifierState::held() {
  ModifierSet set = 0;
  for (int fd : fds_) {
    std::bitset<KEY_CNT> down;
    if (!reader_(fd, false, down)) continue;
    for (int bit = 0; bit < kModifierCount; ++bit)
      if (down.test(evdevKeyOfModifier(bit))) set |= ModifierSet(1u << bit);
  }
  return set;
}

std::string EvdevModifierState::source() const {
  return "the key state of " + std::to_string(fds_.size()) + " keyboard" + (fds_.size() == 1 ? "" : "s") +
         " (evdev)";
}

ModifierSet InjectedModifierState::held() { return queue_.heldModifiers(); }

bool waylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  if (type && *type) return std::string_view(type) == "wayland";
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return display && *display;
}

std::unique_ptr<ModifierState> makeModifierStateWithoutX(OutputQueue& queue, const std::filesystem::path& folder,
                                                         EvdevModifierState::KeyBitsReader reader) {
  std::unique_ptr<ModifierState> state = EvdevModifierState::open(folder, std::move(reader));
  if (!state) state = std::make_unique<InjectedModifierState>(queue);
  log(LogLevel::Info, kTag, "modifier keys without an X server: from " + state->source());
  return state;
}

}  // namespace input
