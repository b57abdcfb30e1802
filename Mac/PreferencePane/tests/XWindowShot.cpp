/*
 * Finds, photographs and steers the windows of a program under test over one X connection, opened
 * by the constructor and closed by the destructor. The other methods use that connection without
 * testing it, so connected() must have answered true before any of them is called. A test gets a
 * window id from findViewableWindow() and passes it to the rest. The methods that ask for a change
 * only send their request and return, so its effect has to be waited for with place(), wmState(),
 * onTop() or active().
 */
#include "Mac/PreferencePane/tests/XWindowShot.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace prefpane::testing {

struct XWindowShot::Connection {
  Display* display = nullptr;
};

namespace {

// Searches depth first and returns the first window whose name equals the title exactly; `parent`
// itself is not compared. The descent is needed because a window manager reparents a client into a
// frame, so the titled window need not be a direct child of the root.
Window findWindow(Display* display, Window parent, const std::string& title) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // A window that went away since its parent was listed fails here and counts as having no match
  // below it.
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return None;
  Window found = None;
  for (unsigned i = 0; i < count && found == None; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (found == None) found = findWindow(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

// The root window's property of windows (`name`), in order; empty when it has none.
std::vector<Window> rootWindowList(Display* display, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Window> windows;
  // The length counts 32-bit units, so at most 4096 windows are read. A property that is not set
  // still gives Success, but with type None, which is why the type is checked too.
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0, 4096, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && data) {
    // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, so reading them as
    // 32-bit integers would split every id in two.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    windows.assign(items, items + count);
  }
  if (data) XFree(data);
  return windows;
}

}  // namespace

XWindowShot::XWindowShot(const std::string& displayName) : connection_(std::make_unique<Connection>()) {
  // A window of the program under test may go between the tree's query and the read of its
  // name or picture: the read fails (Xlib's default answer to that ends the test's process,
  // which then hung in its exit), and the window counts as not found.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // A failed open leaves null here and the object is still built; connected() is how the caller
  // learns of it.
  connection_->display = XOpenDisplay(displayName.c_str());
}

XWindowShot::~XWindowShot() {
  if (connection_->display) XCloseDisplay(connection_->display);
}

bool XWindowShot::connected() const { return connection_->display != nullptr; }

unsigned long XWindowShot::findViewableWindow(const std::string& title) {
  Display* display = connection_->display;
  const Window window = findWindow(display, DefaultRootWindow(display), title);
  XWindowAttributes attributes;
  // IsViewable asks that the window and all its ancestors are mapped, so a mapped window inside an
  // unmapped frame gives 0 as well.
  if (window == None || !XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return 0;
  return window;
}

std::optional<ScreenPlace> XWindowShot::place(unsigned long window) {
  Display* display = connection_->display;
  XWindowAttributes attributes;
  if (window == None || !XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
  ScreenPlace place;
  Window child = 0;
  // The x and y in the attributes are relative to the parent, which is the frame once a window
  // manager has taken the window in. Translating the window's own 0,0 gives the place on the root
  // instead.
  if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &place.x, &place.y, &child)) return std::nullopt;
  place.width = attributes.width;
  place.height = attributes.height;
  return place;
}

WindowPicture XWindowShot::grab(unsigned long window) {
  Display* display = connection_->display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
  WindowPicture picture;
  // Cuts off what lies beyond the right and bottom screen edges, since the server refuses an image
  // that reaches past the screen. A window 400 wide at x 1000 on a 1280 wide screen gives a
  // picture 280 wide; one wholly past the edge gives zero or less and so an empty picture.
  picture.width = std::min(attributes.width, WidthOfScreen(attributes.screen) - x);
  picture.height = std::min(attributes.height, HeightOfScreen(attributes.screen) - y);
  if (picture.width <= 0 || picture.height <= 0) return {};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(picture.width),
                            static_cast<unsigned>(picture.height), AllPlanes, ZPixmap);
  if (!image) return {};
  picture.pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  // XGetPixel hides the image's byte order and row padding. The alpha byte is set by hand so that
  // pictures compare equal on colour alone: 0x00336699 is stored as 0xFF336699.
  for (int row = 0; row < picture.height; ++row)
    for (int column = 0; column < picture.width; ++column)
      picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) | 0xFF000000u);
  XDestroyImage(image);
  return picture;
}

// The root lies at 0,0 and has the size of the screen, so grab() cuts nothing off.
WindowPicture XWindowShot::grabScreen() { return grab(DefaultRootWindow(connection_->display)); }

void XWindowShot::close(unsigned long window) {
  Display* display = connection_->display;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events it selected.
  XSendEvent(display, window, False, NoEventMask, &event);
  // No reply is awaited, so without the flush the request could stay in Xlib's buffer.
  XFlush(display);
}

void XWindowShot::closeThroughWindowManager(unsigned long window) {
  Display* display = connection_->display;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // a pager or the user's own tool
  // The event goes to the root with the two substructure masks because that is where a window
  // manager listens; the window meant is named only inside the event.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

bool XWindowShot::windowManagerRuns() {
  Display* display = connection_->display;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // One item is enough, as the property holds a single window id. The call also succeeds when the
  // property is missing, so type and count decide.
  const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return named;
}

void XWindowShot::moveResize(unsigned long window, int x, int y, int width, int height) {
  Display* display = connection_->display;
  // Width and height must be above zero: the cast turns a negative size into a huge one, and X
  // refuses a size of zero.
  XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display);
}

void XWindowShot::iconify(unsigned long window) {
  Display* display = connection_->display;
  XIconifyWindow(display, window, DefaultScreen(display));
  XFlush(display);
}

int XWindowShot::wmState(unsigned long window) {
  Display* display = connection_->display;
  const Atom state = XInternAtom(display, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int value = -1;
  // The property's type is the WM_STATE atom itself, so `state` serves as both name and expected
  // type. Of the two items asked for, only the first, the state, is used.
  if (XGetWindowProperty(display, window, state, 0, 2, False, state, &type, &format, &count, &after, &data) == Success &&
      type == state && format == 32 && count >= 1 && data)
    value = static_cast<int>(reinterpret_cast<const long*>(data)[0]);
  if (data) XFree(data);
  return value;
}

bool XWindowShot::onTop(unsigned long window) {
  const std::vector<Window> stacking = rootWindowList(connection_->display, "_NET_CLIENT_LIST_STACKING");
  // The list runs from bottom to top, so the last entry is the topmost client. It holds client
  // windows, not their frames, which matches the ids findViewableWindow() finds by title.
  return !stacking.empty() && stacking.back() == window;
}

bool XWindowShot::active(unsigned long window) {
  const std::vector<Window> active = rootWindowList(connection_->display, "_NET_ACTIVE_WINDOW");
  return active.size() == 1 && active.front() == window;
}

}  // namespace prefpane::testing
