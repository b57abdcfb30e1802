#include "Mac/Common/AppKitAdditions/NSWindow+PhotoshopAdditions.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/desktop/X11Display.h"

namespace corv {

namespace {

constexpr int kMaxWindowDepth = 32;
constexpr std::string_view kPhotoshop = "Adobe Photoshop CC";

std::optional<pid_t> windowPid(Display* display, Window window, Atom pidAtom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
          Success ||
      !data)
    return std::nullopt;
  std::optional<pid_t> pid;
  if (type == XA_CARDINAL && format == 32 && count == 1) pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  XFree(data);
  if (pid && *pid <= 0) pid.reset();
  return pid;
}

bool isWineLoader(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name == "wine" || name == "wine64" || name == "wine-preloader" || name == "wine64-preloader";
}

}  // namespace

std::optional<pid_t> processOwningWindowUnderPointer(const char* displayName) {
  const auto connection = desktop::X11Display::open(displayName ? displayName : "", "the window under the pointer");
  if (!connection) return std::nullopt;
  // A window gone between two calls is a refused request, ignored (see X11Display).
  Display* display = connection->get();
  std::optional<pid_t> pid;
  const bool held = connection->use([&] {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return;
    // Follow the pointer down the window tree (the window manager's frame, then the
    // client inside it) until a window names its process.
    Window window = DefaultRootWindow(display);
    for (int depth = 0; depth < kMaxWindowDepth && !pid; ++depth) {
      Window root = None, child = None;
      int rootX, rootY, x, y;
      unsigned int mask;
      if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) || child == None) break;
      window = child;
      pid = windowPid(display, window, pidAtom);
    }
    XSync(display, False);
  });
  if (!held) return std::nullopt;
  return pid;
}

std::optional<std::string> executablePathOfProcess(pid_t pid, const std::filesystem::path& proc) {
  if (pid <= 0) return std::nullopt;
  const auto folder = proc / std::to_string(pid);
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink(folder / "exe", ec);
  if (ec) return std::nullopt;
  std::string path = exe.string();
  if (isWineLoader(path)) {
    std::ifstream cmdline(folder / "cmdline", std::ios::binary);
    std::string first;
    if (std::getline(cmdline, first, '\0') && !first.empty()) path = first;
  }
  return path;
}

}  // namespace corv

namespace PhotoshopAdditions {

bool isPhotoshopUnderMouseCursor(const char* display) {
  const auto pid = corv::processOwningWindowUnderPointer(display);
  if (!pid) return false;
  const auto path = corv::executablePathOfProcess(*pid);
  if (!path) return false;
  corv::trace("Untagged", 3, "-- the current application under the cursor is: %s", path->c_str());
  if (path->find(corv::kPhotoshop) == std::string::npos) return false;
  corv::trace("Untagged", 3, "   -- it is Photoshop");
  return true;
}

}  // namespace PhotoshopAdditions
