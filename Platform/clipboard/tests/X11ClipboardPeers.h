/*
 * Plays the other side of the selection protocol over plain Xlib, so that a test can check what
 * really crosses the server. Both clients build on one base that opens the connection, makes an
 * unmapped window and waits for events with a deadline. The reader asks the selection's owner to
 * write into a property of the reader's window, waits for the notification, then takes and deletes
 * the property. The owner claims the selection while it is constructed and, if it is to answer,
 * hands its connection to a thread that runs until the destructor signals an eventfd.
 */
#pragma once
// Other clients of a test's X server, each on a connection of its own, as the clipboard
// meets them: a reader that converts the CLIPBOARD selection as a pasting application
// does (incremental answers included), and an owner of the selection with some types,
// answering requests on a thread of its own or never.

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "testing/Patience.h"

namespace clipboard::testing {

using namespace std::chrono_literals;
// Each type of the clipboard's content with its data.
using ClipboardContents = std::vector<std::pair<std::string, std::string>>;

// An upper bound for waits, not a delay: they end as soon as the awaited event or condition is
// seen.
const std::chrono::milliseconds kGenerous = corv::testing::patience();

// One X connection with a window of its own.
class Peer {
 public:
  // When the display cannot be opened, the window and atom stay None and ready() is false. The
  // other calls that use the connection need ready() to be true first.
  explicit Peer(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    // Incremental reads wait for PropertyNotify on this window, which the server sends only to
    // clients that selected it. Selection events arrive without any mask.
    XSelectInput(display_, window_, PropertyChangeMask);
    clipboard_ = atom("CLIPBOARD");
    XSync(display_, False);
  }
  ~Peer() {
    // Closing the connection destroys the window, so a selection it still owns is left without an
    // owner.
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
      // Xlib may already have read events into its own queue, where poll cannot see them, so the
      // queue is drained before each wait. XPending also flushes buffered requests, such as the
      // conversion that read() has just made.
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
    // The owner writes the property before it sends this notification, so the PropertyNotify of
    // that first write is dropped here and is not mistaken for the first piece of an incremental
    // answer.
    auto notify = next([&](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == window_; });
    if (!notify) ADD_FAILURE() << "no answer for " << target;
    // A timeout and a refusal both give nullopt; only the timeout also records a test failure.
    if (!notify || notify->xselection.property == None) return std::nullopt;
    // Taking the property deletes it. For an INCR answer that deletion tells the owner to send the
    // first piece, and each later deletion asks for the next one.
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
      // An empty piece ends the transfer. Pieces "ab", "c" and "" give the bytes "abc" and add 2
      // to the count.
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
    // Xlib hands over 32-bit items as longs, so the step is sizeof(long) and not 4. The bytes are
    // copied out because a string's buffer is not typed as longs.
    for (std::size_t i = 0; i + sizeof(long) <= answer->bytes.size(); i += sizeof(long)) {
      long a;
      std::memcpy(&a, answer->bytes.data() + i, sizeof a);
      char* name = XGetAtomName(display_, static_cast<Atom>(a));
      names.push_back(name ? name : "");
      if (name) XFree(name);
    }
    return names;
  }
  // Adds up over all reads of this object and is never reset; an answer that comes whole adds
  // nothing.
  int pieces = 0;

 private:
  Answer take(Atom property) {
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    Answer answer;
    // The length is in 32-bit units, so 1 << 24 allows 64 MiB. The server deletes the property
    // only when nothing of it remains unread.
    if (XGetWindowProperty(display_, window_, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success)
      return answer;
    if (type != None) {
      char* name = XGetAtomName(display_, type);
      answer.type = name;
      XFree(name);
    }
    if (data) {
      // The count is in items, not bytes: three atoms of format 32 take 24 bytes where long has 8.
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
  // The claim is synced before the thread starts, so the selection is already owned when the
  // constructor returns. Without answers no thread runs, and requests stay unanswered while the
  // connection lives.
  Owner(const std::string& name, ClipboardContents contents, bool answers)
      : Peer(name), contents_(std::move(contents)), stop_(eventfd(0, EFD_CLOEXEC)) {
    if (!display_) return;
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    XSync(display_, False);
    if (answers) thread_ = std::thread([this] { serve(); });
  }
  ~Owner() {
    const std::uint64_t one = 1;
    // The thread waits without a timeout, so it must be woken before the join. The base class
    // closes the display only after this destructor, when the thread no longer uses it.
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
        // The property starts as None, which means refusal, and is filled in only when the target
        // matches. Asking for image/png from an owner with only UTF8_STRING therefore gives the
        // reader nullopt.
        XSelectionEvent reply{SelectionNotify, 0, True, display_, request.requestor, request.selection,
                              request.target, None, request.time};
        if (request.target == targets) {
          // TARGETS lists itself first, then the types in the order of the contents. Format 32
          // data must be passed to Xlib as longs.
          std::vector<long> atoms{static_cast<long>(targets)};
          for (const auto& [type, data] : contents_) atoms.push_back(static_cast<long>(atom(type.c_str())));
          XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
          reply.property = request.property;
        }
        for (const auto& [type, data] : contents_)
          if (request.target == atom(type.c_str())) {
            // The data goes out in one request, never in pieces, so contents given to this owner
            // must fit the server's request limit.
            XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            reply.property = request.property;
          }
        XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
      }
      pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_, POLLIN, 0}};
      // Reached only with the event queue empty, since events already queued would not wake poll.
      poll(fds, 2, -1);
      if (fds[1].revents & POLLIN) return;
    }
  }

  ClipboardContents contents_;
  int stop_;
  // Set by the serving thread and read by the test's thread. Without a serving thread it stays
  // false even after the selection is taken.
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
  // A last check after the deadline catches a condition that came true while this thread was not
  // running.
  return condition();
}

}  // namespace clipboard::testing
