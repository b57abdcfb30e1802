// The clipboard on a private X server, as the other clients see it: a second connection
// reads what the clipboard pastes and owns the selection the clipboard saves and puts
// back.

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/desktop/X11Clipboard.h"

namespace desktop {
namespace {

using namespace std::chrono_literals;
using Contents = Clipboard::Contents;

constexpr auto kGenerous = 30s;

// One X connection with a window of its own.
class Peer {
 public:
  explicit Peer(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display_, window_, PropertyChangeMask);
    clipboard_ = atom("CLIPBOARD");
    XSync(display_, False);
  }
  ~Peer() {
    if (display_) XCloseDisplay(display_);
  }
  bool ready() const { return display_ != nullptr; }
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }
  Window owner() { return XGetSelectionOwner(display_, clipboard_); }

 protected:
  // The next event `match` takes within kGenerous; others are dropped.
  std::optional<XEvent> next(const std::function<bool(const XEvent&)>& match) {
    const auto end = std::chrono::steady_clock::now() + kGenerous;
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (match(event)) return event;
      }
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      poll(&p, 1, 1000);
    }
    return std::nullopt;
  }

  Display* display_;
  Window window_ = None;
  Atom clipboard_ = None;
};

// Reads the clipboard by converting the selection, as a pasting application does,
// incremental answers included.
class Reader : public Peer {
 public:
  using Peer::Peer;

  struct Answer {
    std::string type;
    std::string bytes;
  };
  // nullopt when the owner refused the target.
  std::optional<Answer> read(const char* target) {
    const Atom property = atom("PEER_READ");
    XConvertSelection(display_, clipboard_, atom(target), property, window_, CurrentTime);
    auto notify = next([&](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == window_; });
    if (!notify) ADD_FAILURE() << "no answer for " << target;
    if (!notify || notify->xselection.property == None) return std::nullopt;
    auto first = take(property);
    if (first.type != "INCR") return first;
    Answer whole;
    for (;;) {
      if (!next([&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
          })) {
        ADD_FAILURE() << "an incremental answer stopped";
        return std::nullopt;
      }
      Answer piece = take(property);
      if (piece.bytes.empty()) return whole;
      whole.type = piece.type;
      whole.bytes += piece.bytes;
      ++pieces;
    }
  }
  std::vector<std::string> targets() {
    std::vector<std::string> names;
    auto answer = read("TARGETS");
    if (!answer) return names;
    for (std::size_t i = 0; i + sizeof(long) <= answer->bytes.size(); i += sizeof(long)) {
      long a;
      std::memcpy(&a, answer->bytes.data() + i, sizeof a);
      char* name = XGetAtomName(display_, static_cast<Atom>(a));
      names.push_back(name ? name : "");
      if (name) XFree(name);
    }
    return names;
  }
  int pieces = 0;

 private:
  Answer take(Atom property) {
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    Answer answer;
    if (XGetWindowProperty(display_, window_, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success)
      return answer;
    if (type != None) {
      char* name = XGetAtomName(display_, type);
      answer.type = name;
      XFree(name);
    }
    if (data) {
      answer.bytes.assign(reinterpret_cast<char*>(data), count * (format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long)));
      XFree(data);
    }
    return answer;
  }
};

// Another application owning the clipboard with some types; it answers requests on a
// thread of its own, or never.
class Owner : public Peer {
 public:
  Owner(const std::string& name, Contents contents, bool answers)
      : Peer(name), contents_(std::move(contents)), stop_(eventfd(0, EFD_CLOEXEC)) {
    if (!display_) return;
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    XSync(display_, False);
    if (answers) thread_ = std::thread([this] { serve(); });
  }
  ~Owner() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(stop_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    close(stop_);
  }
  bool lost() const { return lost_; }
  Window window() const { return window_; }

 private:
  void serve() {
    const Atom targets = atom("TARGETS");
    for (;;) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == SelectionClear) lost_ = true;
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent reply{SelectionNotify, 0, True, display_, request.requestor, request.selection,
                              request.target, None, request.time};
        if (request.target == targets) {
          std::vector<long> atoms{static_cast<long>(targets)};
          for (const auto& [type, data] : contents_) atoms.push_back(static_cast<long>(atom(type.c_str())));
          XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
          reply.property = request.property;
        }
        for (const auto& [type, data] : contents_)
          if (request.target == atom(type.c_str())) {
            XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            reply.property = request.property;
          }
        XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
      }
      pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_, POLLIN, 0}};
      poll(fds, 2, -1);
      if (fds[1].revents & POLLIN) return;
    }
  }

  Contents contents_;
  int stop_;
  std::atomic<bool> lost_{false};
  std::thread thread_;
};

// True once `condition` holds, checked for kGenerous.
bool eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + kGenerous;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::yield();
  }
  return condition();
}

class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(reader.ready());
  }
  corv::testing::PrivateXServer server;
  Reader reader{server.name()};
};

TEST_F(X11ClipboardTest, PastedTextIsWhatOtherClientsRead) {
  X11Clipboard clipboard(server.name());
  struct Case {
    std::string text;
    std::optional<std::string> latin1;
  } cases[] = {
      {"plain words", "plain words"},
      {"caf\xC3\xA9 \xC2\xB1", "caf\xE9 \xB1"},
      {"\U0001F604 grin", std::nullopt},  // no Latin-1 form: STRING is refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(clipboard.setText(c.text));
    EXPECT_TRUE(clipboard.owner());
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
      auto answer = reader.read(target);
      ASSERT_TRUE(answer) << target;
      EXPECT_EQ(answer->bytes, c.text) << target;
      EXPECT_EQ(answer->type, target);
    }
    auto inLatin1 = reader.read("STRING");
    EXPECT_EQ(inLatin1.has_value(), c.latin1.has_value());
    if (inLatin1 && c.latin1) {
      EXPECT_EQ(inLatin1->bytes, *c.latin1);
    }
    const auto targets = reader.targets();
    for (const char* t : {"TARGETS", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8"})
      EXPECT_NE(std::find(targets.begin(), targets.end(), t), targets.end()) << t;
    EXPECT_FALSE(reader.read("image/png"));
  }
}

TEST_F(X11ClipboardTest, SavesAnotherOwnersTypesAndPutsThemBack) {
  const Contents theirs{{"text/html", "<b>the user's own</b>"}, {"UTF8_STRING", "the user's own \xE2\x9C\x93"}};
  X11Clipboard clipboard(server.name(), kGenerous);
  Contents kept;
  {
    Owner owner(server.name(), theirs, true);
    ASSERT_TRUE(owner.ready());
    kept = clipboard.save();
    EXPECT_EQ(kept, theirs);
    ASSERT_TRUE(clipboard.setText("pasted"));
    EXPECT_TRUE(eventually([&] { return owner.lost(); }));
  }
  EXPECT_EQ(reader.read("UTF8_STRING")->bytes, "pasted");

  clipboard.restore(kept);
  for (const auto& [type, data] : theirs) {
    auto answer = reader.read(type.c_str());
    ASSERT_TRUE(answer) << type;
    EXPECT_EQ(answer->bytes, data);
  }
  EXPECT_FALSE(reader.read("text/plain;charset=utf-8"));  // only what was kept
  // A save while it holds the put-back copy gives the same copy.
  EXPECT_EQ(clipboard.save(), theirs);
}

TEST_F(X11ClipboardTest, LargeContentGoesOutInPieces) {
  X11Clipboard clipboard(server.name());
  std::string picture(3u << 20, '\0');
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 131 % 251);
  clipboard.restore({{"image/png", picture}});
  auto answer = reader.read("image/png");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->type, "image/png");
  EXPECT_EQ(answer->bytes.size(), picture.size());
  EXPECT_TRUE(answer->bytes == picture);
  EXPECT_GT(reader.pieces, 1);
}

TEST_F(X11ClipboardTest, OwnerThatNeverAnswersGivesAnEmptyCopy) {
  Owner silent(server.name(), {{"UTF8_STRING", "never sent"}}, false);
  ASSERT_TRUE(silent.ready());
  X11Clipboard clipboard(server.name(), 200ms);
  EXPECT_TRUE(clipboard.save().empty());
  // Putting back an empty copy leaves the clipboard to its owner.
  clipboard.restore({});
  EXPECT_EQ(reader.owner(), silent.window());
  EXPECT_FALSE(clipboard.owner());
}

TEST_F(X11ClipboardTest, GivesTheClipboardUpToTheNextOwner) {
  X11Clipboard clipboard(server.name(), kGenerous);
  ASSERT_TRUE(clipboard.setText("pasted"));
  const Contents theirs{{"UTF8_STRING", "copied later"}};
  Owner next(server.name(), theirs, true);
  ASSERT_TRUE(next.ready());
  EXPECT_TRUE(eventually([&] { return !clipboard.owner(); }));
  EXPECT_EQ(reader.read("UTF8_STRING")->bytes, "copied later");
  EXPECT_EQ(clipboard.save(), theirs);
}

TEST(X11ClipboardWithoutServer, EveryCallFails) {
  X11Clipboard clipboard("/nonexistent/corvane-test-socket:0");
  EXPECT_FALSE(clipboard.setText("pasted"));
  EXPECT_TRUE(clipboard.save().empty());
  clipboard.restore({{"UTF8_STRING", "kept"}});
  EXPECT_FALSE(clipboard.owner());
}

}  // namespace
}  // namespace desktop
