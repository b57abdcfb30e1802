// Another application on an X display, as the clipboard meets it in tests:
//
//   corv-clipboard-peer own DISPLAY TYPE FILE [TYPE FILE ...]
//     takes the CLIPBOARD selection with the types given, each answered with the bytes of
//     its file (read at the start), says "owned" on its standard output once it owns the
//     selection, and answers requests until it loses the selection or is ended;
//   corv-clipboard-peer read DISPLAY TARGET
//     converts the CLIPBOARD selection to TARGET as a pasting application does
//     (incremental answers included) and writes the bytes to its standard output.
//
// Exit status: 0 done, 1 the owner refused the target (or the selection went to another
// owner), 2 bad arguments or no display, 3 no answer within two minutes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr auto kLongestWait = std::chrono::minutes(2);

struct Connection {
  explicit Connection(const char* name) : display(XOpenDisplay(name)) {
    if (!display) return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    clipboard = atom("CLIPBOARD");
  }
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
  Atom atom(const char* name) const { return XInternAtom(display, name, False); }

  // The next event `match` takes, waiting at most kLongestWait; false on time out.
  template <typename Match>
  bool next(XEvent& event, Match match) {
    const auto end = std::chrono::steady_clock::now() + kLongestWait;
    for (;;) {
      while (XPending(display)) {
        XNextEvent(display, &event);
        if (match(event)) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left.count()));
    }
  }

  Display* display;
  Window window = None;
  Atom clipboard = None;
};

std::size_t unitSize(int format) { return format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long); }

// Takes the property off the window: its type's name and its bytes.
std::pair<std::string, std::string> take(Connection& x, Atom property) {
  Atom type = None;
  int format = 8;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::pair<std::string, std::string> taken;
  if (XGetWindowProperty(x.display, x.window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count,
                         &remaining, &data) != Success)
    return taken;
  if (type != None) {
    char* name = XGetAtomName(x.display, type);
    taken.first = name;
    XFree(name);
  }
  if (data) {
    taken.second.assign(reinterpret_cast<char*>(data), count * unitSize(format));
    XFree(data);
  }
  return taken;
}

int readSelection(Connection& x, const char* target) {
  const Atom property = x.atom("CORV_PEER_READ");
  XConvertSelection(x.display, x.clipboard, x.atom(target), property, x.window, CurrentTime);
  XFlush(x.display);
  XEvent event;
  if (!x.next(event, [&](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == x.window; }))
    return 3;
  if (event.xselection.property == None) return 1;
  auto [type, bytes] = take(x, property);
  if (type == "INCR") {
    // Pieces follow, each a new value of the property; the empty one ends them.
    bytes.clear();
    for (;;) {
      if (!x.next(event, [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
          }))
        return 3;
      const std::string piece = take(x, property).second;
      if (piece.empty()) break;
      bytes += piece;
    }
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}

int ownSelection(Connection& x, const std::map<Atom, std::string>& contents) {
  XSetSelectionOwner(x.display, x.clipboard, x.window, CurrentTime);
  if (XGetSelectionOwner(x.display, x.clipboard) != x.window) return 1;
  std::fputs("owned\n", stdout);
  std::fflush(stdout);
  const Atom targets = x.atom("TARGETS");
  for (;;) {
    XEvent event;
    XNextEvent(x.display, &event);
    if (event.type == SelectionClear) return 1;
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{SelectionNotify, 0,          True,           x.display, request.requestor,
                          request.selection, request.target, None, request.time};
    // Old clients name no property: the target is the property then.
    const Atom property = request.property == None ? request.target : request.property;
    if (request.target == targets) {
      std::vector<long> atoms{static_cast<long>(targets)};
      for (const auto& entry : contents) atoms.push_back(static_cast<long>(entry.first));
      XChangeProperty(x.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
      reply.property = property;
    } else if (auto found = contents.find(request.target); found != contents.end()) {
      XChangeProperty(x.display, request.requestor, property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(found->second.data()),
                      static_cast<int>(found->second.size()));
      reply.property = property;
    }
    XSendEvent(x.display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(x.display);
  }
}

int usage() {
  std::fputs("usage: corv-clipboard-peer own DISPLAY TYPE FILE [TYPE FILE ...]\n"
             "       corv-clipboard-peer read DISPLAY TARGET\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string mode = argv[1];
  Connection x(argv[2]);
  if (!x.display) {
    std::fprintf(stderr, "corv-clipboard-peer: cannot open display %s\n", argv[2]);
    return 2;
  }
  if (mode == "read" && argc == 4) return readSelection(x, argv[3]);
  if (mode != "own" || argc % 2 != 1) return usage();
  std::map<Atom, std::string> contents;
  for (int i = 3; i + 1 < argc; i += 2) {
    std::ifstream in(argv[i + 1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "corv-clipboard-peer: cannot read %s\n", argv[i + 1]);
      return 2;
    }
    contents[x.atom(argv[i])] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return ownSelection(x, contents);
}
