// The X relay on a private X server: clients reach the server through it (replies, events
// and passed descriptors both ways), a server that goes leaves their connections open with
// every request answered and one log line, and other processes are turned away.

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <linux/sockios.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/desktop/X11DisplayRelay.h"
#include "Platform/log/tests/PlatformLogLines.h"
#include "testing/TiedChild.h"

namespace desktop {
namespace {

struct XcbConnection {
  explicit XcbConnection(const std::string& name) : c(xcb_connect(name.c_str(), nullptr)) {}
  ~XcbConnection() { xcb_disconnect(c); }
  xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }
  xcb_connection_t* c;
};

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

class X11DisplayRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server.name().empty()) GTEST_SKIP() << "Xvfb cannot run here";
    std::string error;
    relay = X11DisplayRelay::start(server.name(), "the test's windows", &error);
    ASSERT_TRUE(relay) << error;
  }

  corv::testing::PrivateXServer server{"320x240x24"};
  platform_log::testing::PlatformLogLines log;
  std::unique_ptr<X11DisplayRelay> relay;
};

TEST_F(X11DisplayRelayTest, ClientsReachTheServerThroughIt) {
  XcbConnection direct(server.name());
  XcbConnection relayed(relay->name());
  ASSERT_EQ(xcb_connection_has_error(relayed.c), 0);
  EXPECT_EQ(relayed.screen()->width_in_pixels, 320);
  EXPECT_EQ(relayed.screen()->root, direct.screen()->root);

  // One server behind both: an atom made through the relay is the direct one's.
  const xcb_atom_t atom = internAtom(relayed.c, "CORVANE_RELAYED_ATOM");
  ASSERT_NE(atom, XCB_ATOM_NONE);
  EXPECT_EQ(internAtom(direct.c, "CORVANE_RELAYED_ATOM"), atom);

  // A window's events come back through it.
  const xcb_window_t window = xcb_generate_id(relayed.c);
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(relayed.c, XCB_COPY_FROM_PARENT, window, relayed.screen()->root, 5, 6, 17, 23, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(relayed.c, xcb_get_geometry(relayed.c, window), nullptr), &std::free);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->width, 17);
  EXPECT_EQ(geometry->height, 23);
  xcb_change_property(direct.c, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_STRING, 8, 2, "ok");
  xcb_flush(direct.c);
  std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(relayed.c), &std::free);
  ASSERT_TRUE(event);
  ASSERT_EQ(event->response_type & 0x7f, XCB_PROPERTY_NOTIFY);
  EXPECT_EQ(reinterpret_cast<xcb_property_notify_event_t*>(event.get())->atom, atom);

  // Xlib's way in (Qt's) too.
  Display* display = XOpenDisplay(relay->name().c_str());
  ASSERT_TRUE(display);
  EXPECT_EQ(XInternAtom(display, "CORVANE_RELAYED_ATOM", True), atom);
  XCloseDisplay(display);
  EXPECT_FALSE(relay->serverGone());
  EXPECT_TRUE(log.lines().empty());
}

// Shared memory images pass descriptors: the client's to the server (attach) and the
// server's to the client (a segment the server makes).
TEST_F(X11DisplayRelayTest, DescriptorsPassBothWays) {
  XcbConnection relayed(relay->name());
  xcb_connection_t* c = relayed.c;
  std::unique_ptr<xcb_shm_query_version_reply_t, decltype(&std::free)> version(
      xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr), &std::free);
  if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 2))
    GTEST_SKIP() << "this X server passes no shared memory descriptors";

  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, 24, pixmap, relayed.screen()->root, 4, 4);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const uint32_t colour = 0x123456;
  xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &colour);
  const xcb_rectangle_t all{0, 0, 4, 4};
  xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
  constexpr uint32_t kSize = 4 * 4 * 4;

  auto firstPixel = [&](xcb_shm_seg_t segment, int fd) -> uint32_t {
    std::unique_ptr<xcb_shm_get_image_reply_t, decltype(&std::free)> image(
        xcb_shm_get_image_reply(
            c, xcb_shm_get_image(c, pixmap, 0, 0, 4, 4, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0), nullptr),
        &std::free);
    if (!image) return 0;
    void* memory = mmap(nullptr, kSize, PROT_READ, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return 0;
    uint32_t pixel;
    std::memcpy(&pixel, memory, sizeof pixel);
    munmap(memory, kSize);
    return pixel & 0xffffff;
  };

  const int mine = memfd_create("relay-test", MFD_CLOEXEC);
  ASSERT_GE(mine, 0);
  ASSERT_EQ(ftruncate(mine, kSize), 0);
  const int mineForServer = dup(mine);  // xcb closes what it passes
  const xcb_shm_seg_t attached = xcb_generate_id(c);
  std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> attachError(
      xcb_request_check(c, xcb_shm_attach_fd_checked(c, attached, mineForServer, 0)), &std::free);
  ASSERT_FALSE(attachError) << int(attachError->error_code);
  EXPECT_EQ(firstPixel(attached, mine), colour);
  close(mine);

  const xcb_shm_seg_t made = xcb_generate_id(c);
  std::unique_ptr<xcb_shm_create_segment_reply_t, decltype(&std::free)> segment(
      xcb_shm_create_segment_reply(c, xcb_shm_create_segment(c, made, kSize, 0), nullptr), &std::free);
  ASSERT_TRUE(segment);
  ASSERT_EQ(segment->nfd, 1);
  const int theirs = xcb_shm_create_segment_reply_fds(c, segment.get())[0];
  EXPECT_EQ(firstPixel(made, theirs), colour);
  close(theirs);
}

TEST_F(X11DisplayRelayTest, AServerGoneLeavesItsClientsConnectedWithEveryRequestAnswered) {
  XcbConnection first(relay->name());
  XcbConnection second(relay->name());
  Display* display = XOpenDisplay(relay->name().c_str());
  ASSERT_TRUE(display);
  static int xlibErrors = 0;
  XSetErrorHandler([](Display*, XErrorEvent*) { return ++xlibErrors, 0; });
  const xcb_window_t root = first.screen()->root;
  const xcb_atom_t atom = internAtom(first.c, "CORVANE_RELAYED_ATOM");
  // Each client's own window, made while the server lives.
  std::vector<xcb_window_t> windows;
  for (xcb_connection_t* c : {first.c, second.c}) {
    windows.push_back(xcb_generate_id(c));
    xcb_create_window(c, XCB_COPY_FROM_PARENT, windows.back(), root, 0, 0, 8, 8, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }

  // A request the server takes and never answers: it dies holding it.
  server.freeze();
  const xcb_intern_atom_cookie_t unanswered = xcb_intern_atom(first.c, 0, 6, "CORVAN");
  xcb_flush(first.c);
  server.kill();

  xcb_generic_error_t* error = nullptr;
  EXPECT_EQ(xcb_intern_atom_reply(first.c, unanswered, &error), nullptr);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error_code, XCB_IMPLEMENTATION);
  std::free(error);
  EXPECT_TRUE(relay->serverGone());

  // Later requests: errors for replies, checks that end, the notice a time is read from,
  // an event a client sends its own window.
  auto nextEvent = [](xcb_connection_t* c) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(c), &std::free);
    while (event && event->response_type == 0) event.reset(xcb_wait_for_event(c));  // errors of void requests
    return event;
  };
  for (size_t i = 0; i < windows.size(); ++i) {
    xcb_connection_t* c = i == 0 ? first.c : second.c;
    EXPECT_EQ(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr), nullptr);
    std::free(xcb_request_check(c, xcb_map_window_checked(c, root)));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
    auto event = nextEvent(c);
    ASSERT_TRUE(event);
    ASSERT_EQ(event->response_type & 0x7f, XCB_PROPERTY_NOTIFY);
    const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
    EXPECT_EQ(notify->window, root);
    EXPECT_EQ(notify->atom, atom);

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windows[i];
    message.type = atom;
    message.data.data32[0] = 0xC0FFEE;
    xcb_send_event(c, 0, windows[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    event = nextEvent(c);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->response_type, XCB_CLIENT_MESSAGE | 0x80);  // as sent by a client
    const auto* received = reinterpret_cast<xcb_client_message_event_t*>(event.get());
    EXPECT_EQ(received->window, windows[i]);
    EXPECT_EQ(received->data.data32[0], 0xC0FFEEu);
    EXPECT_EQ(xcb_connection_has_error(c), 0);
  }
  XSync(display, False);
  EXPECT_GT(xlibErrors, 0);
  XCloseDisplay(display);

  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "The X server of " + server.name() + " went away: the test's windows go on without it");
}

// The way Qt's X11 platform ends its connection: a window made, an event sent to it, the
// window destroyed, and the event waited for. Here the server takes the three requests and
// dies before it handles them: the relay delivers the event itself, between the errors of
// the others, and the wait ends.
TEST_F(X11DisplayRelayTest, AnEventAClientSentItselfArrivesWhenTheServerDiesHoldingIt) {
  XcbConnection client(relay->name());
  const xcb_atom_t atom = internAtom(client.c, "CORVANE_CLOSE_CONNECTION");
  ASSERT_NE(atom, XCB_ATOM_NONE);
  server.freeze();
  const xcb_window_t window = xcb_generate_id(client.c);
  xcb_create_window(client.c, XCB_COPY_FROM_PARENT, window, client.screen()->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, client.screen()->root_visual, 0, nullptr);
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom;
  message.data.data32[0] = 0xC105ED;
  xcb_send_event(client.c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_destroy_window(client.c, window);
  xcb_flush(client.c);
  // The relay has read the three requests (nothing of them waits in the client's socket),
  // and so passed them on to the held server, before it dies.
  const int fd = xcb_get_file_descriptor(client.c);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int unread = -1;
  while ((ioctl(fd, SIOCOUTQ, &unread) != 0 || unread > 0) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(unread, 0) << "the relay did not read the requests";
  server.kill();

  // Errors for the window's requests; the event, sent by a client, among them.
  std::vector<uint8_t> seen;
  bool arrived = false;
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !arrived && std::chrono::steady_clock::now() < end;) {
    pollfd readable{fd, POLLIN, 0};
    poll(&readable, 1, 100);
    while (xcb_generic_event_t* event = xcb_poll_for_event(client.c)) {
      seen.push_back(event->response_type);
      if (event->response_type == (XCB_CLIENT_MESSAGE | 0x80)) {
        const auto* received = reinterpret_cast<xcb_client_message_event_t*>(event);
        EXPECT_EQ(received->window, window);
        EXPECT_EQ(received->type, atom);
        EXPECT_EQ(received->data.data32[0], 0xC105EDu);
        arrived = true;
      }
      std::free(event);
    }
  }
  EXPECT_TRUE(arrived) << "response types seen: " << ::testing::PrintToString(seen);
  EXPECT_EQ(xcb_connection_has_error(client.c), 0);
  EXPECT_TRUE(relay->serverGone());
}

TEST_F(X11DisplayRelayTest, OtherProcessesAreTurnedAway) {
  // Another process sends a set-up request and reads what comes back.
  const std::string script =
      "import socket, struct, sys\n"
      "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
      "s.connect('\\0/tmp/.X11-unix/X" + relay->name().substr(1) + "')\n"
      "try:\n"
      "    s.sendall(struct.pack('=BxHHHHxx', 0x6c, 11, 0, 0, 0))\n"
      "    answer = s.recv(8)\n"
      "except ConnectionError:\n"
      "    answer = b''\n"
      "sys.exit(len(answer))\n";
  std::vector<char*> argv{const_cast<char*>("python3"), const_cast<char*>("-c"), const_cast<char*>(script.c_str()),
                          nullptr};
  pid_t pid;
  ASSERT_EQ(corv::testing::spawnpTied(&pid, "python3", nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bytes it got";
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Refused a connection to the X relay " + relay->name()), std::string::npos) << lines[0];

  // Its own process is still served.
  XcbConnection relayed(relay->name());
  EXPECT_NE(internAtom(relayed.c, "CORVANE_RELAYED_ATOM"), XCB_ATOM_NONE);
}

TEST(X11DisplayRelayStartTest, WithoutADisplayOrItsServerThereIsNoRelay) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  std::string error;
  EXPECT_FALSE(X11DisplayRelay::start("", "windows", &error));
  EXPECT_EQ(error, "no X display to relay to");
  if (display) setenv("DISPLAY", saved.c_str(), 1);

  corv::testing::PrivateXServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb cannot run here";
  const std::string name = server.name();
  server.kill();
  EXPECT_FALSE(X11DisplayRelay::start(name, "windows", &error));
  EXPECT_EQ(error, "the X server of " + name + " does not answer");
}

}  // namespace
}  // namespace desktop
