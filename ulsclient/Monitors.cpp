#include "ulsclient/Monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace uls {

std::vector<Monitor> monitors() {
  std::vector<Monitor> out;
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return out;
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display.get(), &eventBase, &errorBase)) return out;
  const int screen = DefaultScreen(display.get());
  const int depth = DefaultDepth(display.get(), screen);
  int count = 0;
  XRRMonitorInfo* list = XRRGetMonitors(display.get(), RootWindow(display.get(), screen), True, &count);
  for (int i = 0; list && i < count; ++i)
    out.push_back({static_cast<std::uint32_t>(list[i].width), static_cast<std::uint32_t>(list[i].height), depth});
  if (list) XRRFreeMonitors(list);
  return out;
}

}  // namespace uls
