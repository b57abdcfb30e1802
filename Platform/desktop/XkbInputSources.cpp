#include "Platform/desktop/XkbInputSources.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

#include "Platform/desktop/X11Display.h"

namespace desktop {
namespace {

std::unique_ptr<X11Display> open(const std::string& name) {
  const char* chosen = name.empty() ? std::getenv("DISPLAY") : name.c_str();
  if (!chosen || !*chosen) return nullptr;
  return X11Display::open(chosen, "the input sources");
}

std::pair<int, int> readGroups(Display* display) {
  XkbStateRec state{};
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return {-1, 0};
  // Freed however the calls end: a server gone in XkbGetControls ends it by an exception.
  const std::unique_ptr<XkbDescRec, void (*)(XkbDescPtr)> description(
      XkbAllocKeyboard(), [](XkbDescPtr d) { XkbFreeKeyboard(d, 0, True); });
  if (!description) return {-1, 0};
  int count = 0;
  if (XkbGetControls(display, XkbAllControlsMask, description.get()) == Success && description->ctrls)
    count = description->ctrls->num_groups;
  return {state.locked_group, count};
}

}  // namespace

std::pair<int, int> XkbInputSources::currentAndCount() const {
  auto display = open(display_);
  if (!display) return {-1, 0};
  std::pair<int, int> groups{-1, 0};
  if (!display->use([&] { groups = readGroups(display->get()); })) return {-1, 0};
  return groups;
}

bool XkbInputSources::selectNext() {
  auto display = open(display_);
  if (!display) return false;
  ::Display* x = display->get();
  bool locked = false;
  const bool held = display->use([&] {
    const auto [current, count] = readGroups(x);
    if (current < 0 || count <= 0) return;
    locked = XkbLockGroup(x, XkbUseCoreKbd, static_cast<unsigned>((current + 1) % count));
    XSync(x, False);
  });
  return held && locked;
}

}  // namespace desktop
