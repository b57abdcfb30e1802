#include "Platform/clipboard/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "Platform/desktop/X11Display.h"
#include "Platform/log/PlatformLog.h"

namespace clipboard {
namespace {

using desktop::X11Display;

constexpr const char* kLog = "clipboard";
// Where answers to this clipboard's own requests arrive, on its window.
constexpr const char* kReplyProperty = "CORV_CLIPBOARD_CONTENT";
// Bounds on what another owner can make this clipboard keep.
constexpr std::size_t kMaxTypes = 64;
constexpr std::size_t kMaxKeptBytes = 64u << 20;
// Pieces of an incremental transfer in flight at once; the oldest is dropped past it.
constexpr std::size_t kMaxTransfers = 16;
// The server answers its own round trips at once; this only bounds a lost one.
constexpr std::chrono::seconds kServerWait{10};

// Targets that describe the selection rather than hold its content.
constexpr const char* kMetaTargets[] = {"TARGETS",          "MULTIPLE",        "TIMESTAMP",   "SAVE_TARGETS",
                                        "DELETE",           "INSERT_SELECTION", "INSERT_PROPERTY", "LENGTH",
                                        "_QT_SELECTION",    "CLIPBOARD_MANAGER"};

bool isMetaTarget(const std::string& name) {
  return std::find_if(std::begin(kMetaTargets), std::end(kMetaTargets),
                      [&](const char* meta) { return name == meta; }) != std::end(kMetaTargets);
}

// The text in Latin-1 (the STRING target), when every character has one.
std::optional<std::string> latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[++i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      out += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// A window that went away while it was being answered must not end the process.
int ignoreErrors(::Display*, XErrorEvent*) { return 0; }

void logNoDisplay(const std::string& name) {
  const char* display = name.empty() ? std::getenv("DISPLAY") : name.c_str();
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && wayland && *wayland)
    platform_log::write(platform_log::Level::Warning, kLog, "a Wayland session without an X server: text cannot be typed by pasting");
  else if (!display || !*display)
    platform_log::write(platform_log::Level::Warning, kLog, "no X display ($DISPLAY is unset): text cannot be typed by pasting");
  else
    platform_log::write(platform_log::Level::Warning, kLog, "the X server of %s does not answer: text cannot be typed by pasting", display);
}

}  // namespace

// Work for the clipboard's thread: calls of the agent and replies of providers, which may
// come after the clipboard is gone (they are dropped then).
struct X11Clipboard::Inbox {
  Inbox() : wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Inbox() { close(wake); }
  // False once the thread has ended.
  bool post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex);
      if (ended) return false;
      jobs.push_back(std::move(job));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake, &one, sizeof one);
    return true;
  }
  std::mutex mutex;
  std::deque<std::function<void()>> jobs;
  bool ended = false;
  int wake;
};

// The thread's side: the connection, the window, what it serves and the transfers in
// flight. Only the thread touches the connection; calls reach it as jobs.
class X11Clipboard::Session {
 public:
  // nullptr when no server answers, or it went away while the session was set up.
  static std::unique_ptr<Session> open(const std::string& name, std::chrono::milliseconds answerWait) {
    auto x = X11Display::open(name, "the clipboard");
    if (!x) return nullptr;
    std::unique_ptr<Session> session(new Session(std::move(x), answerWait));
    if (!session->x_->use([&] { session->setUp(); })) return nullptr;
    session->thread_ = std::thread([s = session.get()] { s->run(); });
    return session;
  }

  ~Session() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    wake();
    thread_.join();
  }

  // Runs `job` on the thread and returns its result; `fallback` once the server is gone.
  template <class T>
  T call(std::function<T()> job, T fallback) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    // The job alone holds the promise: dropped unrun, or at the loss, it breaks the promise.
    auto work = [promise = std::move(promise), job = std::move(job)] {
      try {
        promise->set_value(job());
      } catch (const X11Display::Lost&) {
        throw;  // ends the thread; the promise, dropped with the job, gives the caller the fallback
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    };
    if (!inbox_->post(std::move(work))) return fallback;
    try {
      return result.get();
    } catch (const std::future_error&) {
      return fallback;  // the thread ended before it ran the job, or at the loss of its server
    }
  }

  Saved save() {
    const Window owner = currentOwner();
    if (owner == window_) return {servedContents(), offer_};
    if (owner == None) return {};
    const auto deadline = std::chrono::steady_clock::now() + answerWait_;
    auto targets = convert(targets_, deadline);
    if (!targets) {
      platform_log::write(platform_log::Level::Warning, kLog, "the clipboard's owner did not answer within %lld ms: its content is not kept",
                   static_cast<long long>(answerWait_.count()));
      return {};
    }
    Contents kept;
    std::size_t keptBytes = 0;
    for (const std::string& name : targetNames(*targets)) {
      if (kept.size() == kMaxTypes) break;
      auto data = convert(XInternAtom(display_, name.c_str(), False), deadline);
      if (!data && std::chrono::steady_clock::now() >= deadline) {
        platform_log::write(platform_log::Level::Warning, kLog, "the clipboard's owner stopped answering: %s and later types are not kept",
                     name.c_str());
        break;
      }
      if (!data || data->format != 8) continue;
      if (keptBytes + data->bytes.size() > kMaxKeptBytes) {
        platform_log::write(platform_log::Level::Warning, kLog, "the clipboard's %s is too large to keep", name.c_str());
        continue;
      }
      keptBytes += data->bytes.size();
      kept.emplace_back(name, std::move(data->bytes));
    }
    return {std::move(kept), nullptr};
  }

  std::vector<std::string> types() {
    const Window owner = currentOwner();
    if (owner == window_) {
      std::vector<std::string> names;
      for (const Served& s : served_) names.push_back(atomName(s.target));
      if (offer_) names.insert(names.end(), offer_->types.begin(), offer_->types.end());
      return names;
    }
    if (owner == None) return {};
    auto targets = convert(targets_, std::chrono::steady_clock::now() + answerWait_);
    if (!targets) return {};
    return targetNames(*targets);
  }

  // This agent's own offer is not read back: its data exists only for other applications.
  std::optional<std::string> read(const std::string& type) {
    const Window owner = currentOwner();
    if (owner == None || type.empty() || isMetaTarget(type)) return std::nullopt;
    const Atom target = XInternAtom(display_, type.c_str(), False);
    if (owner == window_) {
      auto served = std::find_if(served_.begin(), served_.end(), [&](const Served& s) { return s.target == target; });
      if (served == served_.end()) return std::nullopt;
      return *served->data;
    }
    auto data = convert(target, std::chrono::steady_clock::now() + answerWait_);
    if (!data || data->format != 8) return std::nullopt;
    return std::move(data->bytes);
  }

  bool offer(std::shared_ptr<const Offer> offered) {
    if (!offered || offered->types.empty()) return false;
    if (!own({})) return false;
    offer_ = std::move(offered);
    return true;
  }

  bool offering() { return currentOwner() == window_ && offer_ != nullptr; }

  void clear() {
    if (currentOwner() != window_) return;
    dropOwnership();
    XSetSelectionOwner(display_, clipboard_, None, serverTime());
    awaitOwnerChange(None);
  }

  std::uint64_t changes() const { return changes_.load(); }

  bool setText(const std::string& utf8) {
    auto text = std::make_shared<const std::string>(utf8);
    std::vector<Served> served{{utf8String_, utf8String_, text}, {textPlainUtf8_, textPlainUtf8_, text}};
    if (auto inLatin1 = latin1(utf8)) served.push_back({XA_STRING, XA_STRING, std::make_shared<const std::string>(*inLatin1)});
    return own(std::move(served));
  }

  bool restore(const Saved& saved) {
    if (saved.offer) return offer(saved.offer);
    std::vector<Served> served;
    for (const auto& [type, data] : saved.contents) {
      if (type.empty() || isMetaTarget(type)) continue;
      const Atom target = XInternAtom(display_, type.c_str(), False);
      served.push_back({target, target, std::make_shared<const std::string>(data)});
    }
    if (served.empty()) return false;
    return own(std::move(served));
  }

  bool owned() const { return owned_; }
  // Its server went away.
  bool lost() const { return x_->lost(); }

 private:
  struct Served {
    Atom target;
    Atom type;
    std::shared_ptr<const std::string> data;
  };
  // Content going out in pieces to a requestor that deletes each piece it read.
  struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const std::string> data;
    std::size_t sent = 0;
    bool done = false;
  };
  struct Reply {
    Atom type = None;
    int format = 0;
    std::string bytes;
  };
  using Deadline = std::chrono::steady_clock::time_point;

  Session(std::unique_ptr<X11Display> x, std::chrono::milliseconds answerWait)
      : x_(std::move(x)), display_(x_->get()), answerWait_(answerWait), inbox_(std::make_shared<Inbox>()) {}

  // The atoms, the window and the watch of the selection's owner, inside the connection's use().
  void setUp() {
    XSetErrorHandler(ignoreErrors);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    timestamp_ = XInternAtom(display_, "TIMESTAMP", False);
    incr_ = XInternAtom(display_, "INCR", False);
    utf8String_ = XInternAtom(display_, "UTF8_STRING", False);
    textPlainUtf8_ = XInternAtom(display_, kPastedTextType, False);
    reply_ = XInternAtom(display_, kReplyProperty, False);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWEventMask, &attributes);
    // The largest piece one request carries, with room for the request's own fields.
    chunk_ = static_cast<std::size_t>(XMaxRequestSize(display_)) * 4 - 256;
    int errorBase = 0;
    if (XFixesQueryExtension(display_, &fixesEventBase_, &errorBase)) {
      XFixesSelectSelectionInput(display_, window_, clipboard_,
                                 XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                     XFixesSelectionClientCloseNotifyMask);
    } else {
      fixesEventBase_ = -1;
      platform_log::write(platform_log::Level::Warning, kLog, "the X server has no XFIXES extension: other applications' copies are not seen");
    }
    XFlush(display_);
  }

  void wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(inbox_->wake, &one, sizeof one);
  }

  bool alive() const { return !stopping_ && !x_->lost(); }

  // The thread: serves the connection until the clipboard ends or the server goes away.
  // At the loss the Xlib call that found it ends the thread's work at once (use()), and
  // the connection is not touched again.
  void run() {
    const bool held = x_->use([this] {
      while (alive()) {
        while (alive() && XPending(display_)) {
          XEvent event;
          XNextEvent(display_, &event);
          handle(event);
        }
        runJobs();
        XFlush(display_);
        if (!alive() || XPending(display_)) continue;
        waitForInput(-1);
      }
      XDestroyWindow(display_, window_);
    });
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(inbox_->mutex);
      inbox_->ended = true;
      dropped.swap(inbox_->jobs);  // their callers get the fallback
    }
    if (!held) platform_log::write(platform_log::Level::Warning, kLog, "the X server went away: text cannot be typed by pasting");
  }

  void runJobs() {
    for (;;) {
      std::function<void()> job;
      {
        std::lock_guard lock(inbox_->mutex);
        if (inbox_->jobs.empty()) return;
        job = std::move(inbox_->jobs.front());
        inbox_->jobs.pop_front();
      }
      job();
    }
  }

  void waitForInput(int timeoutMs) {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {inbox_->wake, POLLIN, 0}};
    poll(fds, 2, timeoutMs);
    if (fds[1].revents & POLLIN) {
      std::uint64_t count;
      [[maybe_unused]] ssize_t n = ::read(inbox_->wake, &count, sizeof count);
    }
  }

  // The next event that `match` takes, handling every other one as usual; nullopt at
  // the deadline or once the server is gone.
  std::optional<XEvent> waitFor(const std::function<bool(const XEvent&)>& match, Deadline deadline) {
    while (alive()) {
      while (alive() && XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (match(event)) return event;
        handle(event);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      waitForInput(static_cast<int>(std::min<long long>(left.count() + 1, INT_MAX)));
    }
    return std::nullopt;
  }

  bool isOwnerChange(const XEvent& event) const {
    return fixesEventBase_ >= 0 && event.type == fixesEventBase_ + XFixesSelectionNotify &&
           reinterpret_cast<const XFixesSelectionNotifyEvent&>(event).selection == clipboard_;
  }

  // Waits for the server's word that the clipboard went to `owner` (this agent's own
  // change), so that the change counter has its final value when the call returns.
  void awaitOwnerChange(Window owner) {
    if (fixesEventBase_ < 0) {
      ++changes_;
      return;
    }
    auto event = waitFor(
        [&](const XEvent& e) {
          return isOwnerChange(e) && reinterpret_cast<const XFixesSelectionNotifyEvent&>(e).owner == owner;
        },
        std::chrono::steady_clock::now() + kServerWait);
    ++changes_;
    if (!event) platform_log::write(platform_log::Level::Warning, kLog, "the X server did not report this agent's change of the clipboard");
  }

  // The server's word, not the last SelectionClear seen, says who owns it now.
  Window currentOwner() {
    const Window owner = XGetSelectionOwner(display_, clipboard_);
    if (owner != window_) dropOwnership();
    return owned_ ? owner : (owner == window_ ? None : owner);
  }

  void handle(const XEvent& event) {
    if (isOwnerChange(event)) {
      ++changes_;
      return;
    }
    switch (event.type) {
      case SelectionRequest:
        answer(event.xselectionrequest);
        break;
      case SelectionClear:
        if (event.xselectionclear.window == window_ && event.xselectionclear.selection == clipboard_) dropOwnership();
        break;
      case PropertyNotify:
        if (event.xproperty.state == PropertyDelete) sendNextPiece(event.xproperty.window, event.xproperty.atom);
        break;
      default:
        break;
    }
  }

  void dropOwnership() {
    owned_ = false;
    served_.clear();
    offer_.reset();
  }

  // The server's time now, through a change of a property of the window.
  Time serverTime() {
    XChangeProperty(display_, window_, timestamp_, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    auto event = waitFor(
        [this](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == window_ && e.xproperty.atom == timestamp_;
        },
        std::chrono::steady_clock::now() + kServerWait);
    return event ? event->xproperty.time : CurrentTime;
  }

  bool own(std::vector<Served> served) {
    const Time since = serverTime();
    XSetSelectionOwner(display_, clipboard_, window_, since);
    if (XGetSelectionOwner(display_, clipboard_) != window_) {
      platform_log::write(platform_log::Level::Warning, kLog, "the X server did not give this agent the clipboard");
      dropOwnership();
      return false;
    }
    awaitOwnerChange(window_);
    owned_ = true;
    ownedSince_ = since;
    served_ = std::move(served);
    offer_.reset();
    return true;
  }

  Contents servedContents() {
    Contents contents;
    for (const Served& s : served_) contents.emplace_back(atomName(s.target), *s.data);
    return contents;
  }

  std::string atomName(Atom atom) {
    char* name = XGetAtomName(display_, atom);
    std::string text = name ? name : "";
    if (name) XFree(name);
    return text;
  }

  // The content types of a TARGETS answer, without those that describe the selection.
  std::vector<std::string> targetNames(const Reply& reply) {
    std::vector<std::string> names;
    if (reply.format != 32) return names;
    const std::size_t count = reply.bytes.size() / sizeof(long);
    for (std::size_t i = 0; i < count && names.size() < kMaxTypes; ++i) {
      long atom;
      std::memcpy(&atom, reply.bytes.data() + i * sizeof(long), sizeof atom);
      std::string name = atomName(static_cast<Atom>(atom));
      if (name.empty() || isMetaTarget(name) || std::find(names.begin(), names.end(), name) != names.end()) continue;
      names.push_back(std::move(name));
    }
    return names;
  }

  // Asks the owner for the selection as `target`; nullopt when it refused or did not
  // answer by `deadline`.
  std::optional<Reply> convert(Atom target, Deadline deadline) {
    XDeleteProperty(display_, window_, reply_);
    XConvertSelection(display_, clipboard_, target, reply_, window_, CurrentTime);
    auto notify = waitFor(
        [&](const XEvent& e) {
          return e.type == SelectionNotify && e.xselection.requestor == window_ &&
                 e.xselection.selection == clipboard_ && e.xselection.target == target;
        },
        deadline);
    if (!notify || notify->xselection.property == None) return std::nullopt;
    auto reply = readProperty(notify->xselection.property);
    if (!reply || reply->type != incr_) return reply;
    return receivePieces(notify->xselection.property, deadline);
  }

  // Reads and deletes a property of the window; format-32 data as Xlib gives it (longs).
  std::optional<Reply> readProperty(Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window_, property, 0, static_cast<long>(kMaxKeptBytes / 4), True,
                           AnyPropertyType, &type, &format, &count, &remaining, &data) != Success)
      return std::nullopt;
    Reply reply{type, format, {}};
    const std::size_t unit = format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long);
    if (data) {
      reply.bytes.assign(reinterpret_cast<const char*>(data), count * unit);
      XFree(data);
    }
    if (remaining > 0) {
      platform_log::write(platform_log::Level::Warning, kLog, "a type of the clipboard's content is too large to keep");
      return std::nullopt;
    }
    return reply;
  }

  // An incremental answer: each new value of the property is the next piece, an empty
  // one the end; deleting the property asks for the next.
  std::optional<Reply> receivePieces(Atom property, Deadline deadline) {
    Reply whole;
    for (;;) {
      auto changed = waitFor(
          [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == window_ && e.xproperty.atom == property &&
                   e.xproperty.state == PropertyNewValue;
          },
          deadline);
      if (!changed) return std::nullopt;
      auto piece = readProperty(property);
      if (!piece) return std::nullopt;
      if (piece->bytes.empty()) return whole;
      whole.type = piece->type;
      whole.format = piece->format;
      if (whole.bytes.size() + piece->bytes.size() > kMaxKeptBytes) {
        platform_log::write(platform_log::Level::Warning, kLog, "a type of the clipboard's content is too large to keep");
        return std::nullopt;
      }
      whole.bytes += piece->bytes;
    }
  }

  void answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display_;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Clients older than the conventions name no property: the target stands for it.
    const Atom property = request.property == None ? request.target : request.property;
    const bool current = owned_ && request.selection == clipboard_ && request.owner == window_ &&
                         (request.time == CurrentTime || request.time >= ownedSince_);
    if (current) {
      if (request.target == targets_) {
        std::vector<long> atoms{static_cast<long>(targets_), static_cast<long>(timestamp_)};
        for (const Served& s : served_) atoms.push_back(static_cast<long>(s.target));
        if (offer_)
          for (const std::string& type : offer_->types)
            atoms.push_back(static_cast<long>(XInternAtom(display_, type.c_str(), False)));
        XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        reply.property = property;
      } else if (request.target == timestamp_) {
        long since = static_cast<long>(ownedSince_);
        XChangeProperty(display_, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&since), 1);
        reply.property = property;
      } else {
        auto served = std::find_if(served_.begin(), served_.end(), [&](const Served& s) { return s.target == request.target; });
        if (served != served_.end()) {
          send(request.requestor, property, *served);
          reply.property = property;
        } else if (offer_ && askProvider(reply, property)) {
          return;  // answered when the provider replies
        }
      }
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  }

  // Hands a request for an offered type to the offer's provider; its reply comes back to
  // this thread as a job, which writes the data and tells the requestor. False when the
  // offer lacks the type.
  bool askProvider(const XSelectionEvent& reply, Atom property) {
    const std::string type = atomName(reply.target);
    if (std::find(offer_->types.begin(), offer_->types.end(), type) == offer_->types.end()) return false;
    std::weak_ptr<Inbox> inbox = inbox_;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    offer_->provide(type, [this, inbox, answered, reply, property](std::optional<std::string> data) {
      if (answered->exchange(true)) return;
      auto box = inbox.lock();
      if (!box) return;  // the clipboard is gone
      auto bytes = data ? std::make_shared<const std::string>(std::move(*data)) : nullptr;
      box->post([this, reply, property, bytes] { finishOffered(reply, property, bytes); });
    });
    return true;
  }

  void finishOffered(XSelectionEvent reply, Atom property, const std::shared_ptr<const std::string>& data) {
    if (data) {
      send(reply.requestor, property, Served{reply.target, reply.target, data});
      reply.property = property;
    }
    XSendEvent(display_, reply.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  }

  void send(Window requestor, Atom property, const Served& served) {
    if (served.data->size() <= chunk_) {
      XChangeProperty(display_, requestor, property, served.type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(served.data->data()), static_cast<int>(served.data->size()));
      return;
    }
    // Too large for one request: the requestor gets INCR and the size, and each of its
    // deletions of the property asks for the next piece.
    XSelectInput(display_, requestor, PropertyChangeMask);
    long size = static_cast<long>(served.data->size());
    XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
    if (transfers_.size() == kMaxTransfers) {
      platform_log::write(platform_log::Level::Warning, kLog, "too many large pastes in flight: the oldest is dropped");
      transfers_.pop_front();
    }
    transfers_.push_back({requestor, property, served.type, served.data});
  }

  void sendNextPiece(Window requestor, Atom property) {
    auto transfer = std::find_if(transfers_.begin(), transfers_.end(),
                                 [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    if (transfer == transfers_.end()) return;
    if (transfer->done) {
      transfers_.erase(transfer);
      if (std::none_of(transfers_.begin(), transfers_.end(), [&](const Transfer& t) { return t.requestor == requestor; }))
        XSelectInput(display_, requestor, NoEventMask);
      return;
    }
    const std::size_t length = std::min(chunk_, transfer->data->size() - transfer->sent);
    XChangeProperty(display_, requestor, property, transfer->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer->data->data() + transfer->sent),
                    static_cast<int>(length));
    transfer->sent += length;
    // The empty piece after the last one ends the transfer.
    if (length == 0) transfer->done = true;
  }

  std::unique_ptr<X11Display> x_;
  ::Display* display_;
  std::chrono::milliseconds answerWait_;
  std::shared_ptr<Inbox> inbox_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;

  Window window_ = None;
  Atom clipboard_, targets_, timestamp_, incr_, utf8String_, textPlainUtf8_, reply_;
  std::size_t chunk_ = 0;
  int fixesEventBase_ = -1;
  std::atomic<std::uint64_t> changes_{0};
  std::atomic<bool> owned_{false};
  Time ownedSince_ = CurrentTime;
  std::vector<Served> served_;
  std::shared_ptr<const Offer> offer_;
  std::deque<Transfer> transfers_;
};

X11Clipboard::X11Clipboard(std::string display, std::chrono::milliseconds answerWait)
    : displayName_(std::move(display)), answerWait_(answerWait) {}

X11Clipboard::~X11Clipboard() = default;

std::shared_ptr<X11Clipboard::Session> X11Clipboard::session() {
  std::lock_guard lock(mutex_);
  if (session_ && session_->lost()) {
    // Its server went away: a server that answers on the display again serves from now on.
    session_.reset();
    following_ = true;
  }
  if (!session_ && (!started_ || following_)) {
    started_ = true;
    session_ = Session::open(displayName_, answerWait_);
    if (!session_ && !following_) logNoDisplay(displayName_);
    if (session_ && following_) {
      following_ = false;
      const char* display = displayName_.empty() ? std::getenv("DISPLAY") : displayName_.c_str();
      platform_log::write(platform_log::Level::Info, kLog, "the clipboard uses the X server of %s again",
                          display ? display : "");
    }
  }
  return session_;
}

Saved X11Clipboard::save() {
  const std::shared_ptr<Session> held = session();
  Session* s = held.get();
  if (!s) return {};
  return s->call<Saved>([s] { return s->save(); }, {});
}

std::uint64_t X11Clipboard::changeCount() {
  const std::shared_ptr<Session> held = session();
  Session* s = held.get();
  return s ? s->changes() : 0;
}

std::vector<std::string> X11Clipboard::types() {
  const std::shared_ptr<Session> held = session();
  Session* s = held.get();
  if (!s) return {};
  return s->call<std::vector<std::string>>([s] { return s->types(); }, {});
}

std::optional<std::string> X11Clipboard::read(const std::string& type) {
  const std::shared_ptr<Session> held = session();
  Session* s = held.get();
  if (!s) return std::nullopt;
  return s->call<std::optional<std::string>>([s, &type] { return s->read(type); }, std::nullopt);
}

bool X11Clipboard::offer(std::shared_ptr<const Offer> offer) {
  const std::shared_ptr<Session> held = session();
  Session* s = held.get();
  if (!s) return false;
  return s->call<bool>([s, &offer] { return s->offer(offer); }, false);
}

bool X11Clipboard::offering() {
  const std::shared_ptr<Session> held = session();
  Session* s = held.get();
  return s && s->call<bool>([s] { return s->offering(); }, false);
}

void X11Clipboard::clear() {
  const std::shared_ptr<Session> held = session();
  if (Session* s = held.get()) s->call<bool>([s] { s->clear(); return true; }, false);
}

bool X11Clipboard::setText(const std::string& utf8) {
  const std::shared_ptr<Session> held = session();
  Session* s = held.get();
  if (!s) return false;
  return s->call<bool>([s, &utf8] { return s->setText(utf8); }, false);
}

void X11Clipboard::restore(const Saved& saved) {
  if (saved.empty()) return;
  const std::shared_ptr<Session> held = session();
  if (Session* s = held.get()) s->call<bool>([s, &saved] { return s->restore(saved); }, false);
}

bool X11Clipboard::owner() {
  const std::shared_ptr<Session> held = session();
  Session* s = held.get();
  return s && s->owned();
}

}  // namespace clipboard
