#include "Platform/desktop/X11DisplayRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/log/PlatformLog.h"

namespace desktop {
namespace {

constexpr const char* kTag = "x11";

// Display numbers the relay tries: far above the ones X servers take (their search for a
// free number starts at 0), below 59536 (a display's TCP port is 6000 + N).
constexpr int kFirstDisplay = 40000;
constexpr int kDisplays = 19000;
constexpr int kTries = 200;
// The longest message the relay takes apart: servers take requests up to 16 MiB.
constexpr size_t kLongestMessage = size_t{64} << 20;
constexpr size_t kFdsPerMessage = 16;
// Requests left unanswered when the server goes that the relay still answers: the wire
// carries 16 bits of a request's number, so older ones cannot be told apart.
constexpr uint64_t kLargestBacklog = 0xffff;

// The X protocol's numbers the relay reads and writes.
constexpr uint8_t kErrorType = 0;
constexpr uint8_t kReplyType = 1;
constexpr uint8_t kKeymapNotify = 11;
constexpr uint8_t kPropertyNotify = 28;
constexpr uint8_t kGenericEvent = 35;
constexpr uint8_t kSendEventFlag = 0x80;
constexpr uint8_t kChangeProperty = 18;
constexpr size_t kChangePropertyHeader = 24;
constexpr uint8_t kSendEvent = 25;
constexpr size_t kSendEventSize = 44;
constexpr uint8_t kFirstExtensionRequest = 128;
constexpr uint8_t kBadImplementation = 17;
constexpr size_t kSetupRequestHeader = 12;
constexpr size_t kMessageUnit = 32;

// The byte order a client of this machine announces; the relay reads numbers in it.
uint8_t nativeOrder() { return htonl(1) == 1 ? 'B' : 'l'; }

uint16_t read16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
uint32_t read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void write16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, sizeof v); }
size_t padded(size_t n) { return (n + 3) & ~size_t{3}; }

void closeAll(std::vector<int>& fds) {
  for (int fd : fds) close(fd);
  fds.clear();
}

// What came from one socket and is not taken apart yet.
struct Incoming {
  std::vector<uint8_t> bytes;
  std::vector<int> fds;
  ~Incoming() { closeAll(fds); }
  void clear() {
    bytes.clear();
    closeAll(fds);
  }
};

// What waits to be written to one socket; descriptors go with the next bytes written.
struct Outgoing {
  std::vector<uint8_t> bytes;
  size_t written = 0;
  std::vector<int> fds;
  ~Outgoing() { closeAll(fds); }
  bool empty() const { return written == bytes.size(); }
  void append(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
  void clear() {
    bytes.clear();
    written = 0;
    closeAll(fds);
  }
};

// One read of what is there. False when the peer is gone (or sent more descriptors than
// can be taken, which breaks the stream as surely).
bool readSome(int fd, Incoming& in) {
  uint8_t buffer[65536];
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kFdsPerMessage)];
  for (;;) {
    iovec part{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (size_t i = 0; i < count; ++i) {
        int passed;
        std::memcpy(&passed, CMSG_DATA(c) + i * sizeof(int), sizeof passed);
        in.fds.push_back(passed);
      }
    }
    if (n == 0 || (message.msg_flags & MSG_CTRUNC)) return false;
    in.bytes.insert(in.bytes.end(), buffer, buffer + n);
    return true;
  }
}

// Writes what the socket takes now. False when the peer is gone.
bool writeSome(int fd, Outgoing& out) {
  while (!out.empty()) {
    iovec part{out.bytes.data() + out.written, out.bytes.size() - out.written};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kFdsPerMessage)];
    const size_t passing = std::min(out.fds.size(), kFdsPerMessage);
    if (passing > 0) {
      message.msg_control = control;
      message.msg_controllen = CMSG_SPACE(sizeof(int) * passing);
      cmsghdr* c = CMSG_FIRSTHDR(&message);
      c->cmsg_level = SOL_SOCKET;
      c->cmsg_type = SCM_RIGHTS;
      c->cmsg_len = CMSG_LEN(sizeof(int) * passing);
      std::memcpy(CMSG_DATA(c), out.fds.data(), sizeof(int) * passing);
    }
    const ssize_t n = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    for (size_t i = 0; i < passing; ++i) close(out.fds[i]);
    out.fds.erase(out.fds.begin(), out.fds.begin() + static_cast<std::ptrdiff_t>(passing));
    out.written += static_cast<size_t>(n);
  }
  out.bytes.clear();
  out.written = 0;
  return true;
}

// One client's connection and the connection to the server the relay opened for it.
struct Connection {
  int client = -1;
  xcb_connection_t* server = nullptr;  // nullptr once the server is gone
  std::vector<uint8_t> setupReply;     // the server's answer to the relay's own set-up
  uint32_t idBase = 0, idMask = 0;     // the ids of the client's own windows and other resources
  bool setUp = false;                  // the client got its set-up answer
  bool closed = false;
  Incoming fromClient, fromServer;
  Outgoing toClient, toServer;
  uint64_t requests = 0;  // requests the client sent: the number of the last one
  uint64_t answered = 0;  // the number of the last request the client got an answer to
  // Events the client sent to its own windows that went to the server, by request number,
  // until the server answered past them: should the server go first, the relay delivers
  // them itself (Qt's X11 platform waits on one of them to end its connection).
  struct SentToItself {
    uint64_t number;
    std::array<uint8_t, kMessageUnit> event;
  };
  std::deque<SentToItself> sentToItself;

  ~Connection() {
    if (client >= 0) close(client);
    if (server) xcb_disconnect(server);
  }
  int serverFd() const { return server ? xcb_get_file_descriptor(server) : -1; }

  // The whole number of request `sequence`, of which the wire carries the low 16 bits.
  uint64_t requestNumbered(uint16_t sequence) const {
    return requests - static_cast<uint16_t>(static_cast<uint16_t>(requests) - sequence);
  }

  bool ownResource(uint32_t id) const { return (id & ~idMask) == idBase; }

  // An event the client sends to one of its own windows with no mask: the server hands it
  // to the window's owner, the client itself.
  bool sendsToItself(const uint8_t* request, size_t size) const {
    return request[0] == kSendEvent && size >= kSendEventSize && read32(request + 8) == 0 &&
           ownResource(read32(request + 4));
  }

  // The event as the server delivers it for request `number`.
  static std::array<uint8_t, kMessageUnit> deliveredEvent(const uint8_t* request, uint64_t number) {
    std::array<uint8_t, kMessageUnit> event;
    std::memcpy(event.data(), request + 12, kMessageUnit);
    event[0] |= kSendEventFlag;
    if ((event[0] & ~kSendEventFlag) != kKeymapNotify) write16(event.data() + 2, static_cast<uint16_t>(number));
    return event;
  }

  // The answer of a server that is gone: an error naming the request; for a property change
  // the notification of it instead (callers wait on it to learn the server's time); for an
  // event sent to one of the client's own windows with no mask, the event, as the server
  // hands it to the window's owner (Qt's X11 platform waits on one to end its connection).
  void answerAlone(const uint8_t* request, size_t size) {
    uint8_t answer[kMessageUnit] = {};
    write16(answer + 2, static_cast<uint16_t>(requests));
    if (request[0] == kChangeProperty && size >= kChangePropertyHeader) {
      answer[0] = kPropertyNotify;
      std::memcpy(answer + 4, request + 4, 8);  // window and property; time 0, state new value
    } else if (sendsToItself(request, size)) {
      const auto event = deliveredEvent(request, requests);
      std::memcpy(answer, event.data(), kMessageUnit);
    } else {
      answer[0] = kErrorType;
      answer[1] = kBadImplementation;
      if (request[0] >= kFirstExtensionRequest) write16(answer + 8, request[1]);
      answer[10] = request[0];
    }
    toClient.append(answer, sizeof answer);
    answered = requests;
  }

  // Takes the client's complete messages: the set-up request is answered with the server's
  // set-up, requests go to the server (or are answered alone once it is gone). False when
  // the bytes are no X protocol of this machine's byte order.
  bool takeClientMessages() {
    std::vector<uint8_t>& in = fromClient.bytes;
    size_t at = 0;
    bool sound = true;
    while (sound) {
      const uint8_t* p = in.data() + at;
      const size_t left = in.size() - at;
      if (!setUp) {
        if (left < kSetupRequestHeader) break;
        if (p[0] != nativeOrder()) {
          sound = false;
          break;
        }
        const size_t size = kSetupRequestHeader + padded(read16(p + 6)) + padded(read16(p + 8));
        if (left < size) break;
        toClient.append(setupReply.data(), setupReply.size());
        setUp = true;
        at += size;
        continue;
      }
      if (left < 4) break;
      size_t size = size_t{read16(p + 2)} * 4;
      if (size == 0) {  // a big request: the length follows
        if (left < 8) break;
        size = size_t{read32(p + 4)} * 4;
        if (size < 8) sound = false;
      }
      if (size > kLongestMessage) sound = false;
      if (!sound || left < size) break;
      ++requests;
      if (server) {
        toServer.append(p, size);
        if (sendsToItself(p, size)) {
          if (sentToItself.size() == kLargestBacklog) sentToItself.pop_front();
          sentToItself.push_back({requests, deliveredEvent(p, requests)});
        }
      } else {
        answerAlone(p, size);
      }
      at += size;
    }
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at));
    // Descriptors go out with these bytes or later ones: the server takes them in order.
    if (server) {
      toServer.fds.insert(toServer.fds.end(), fromClient.fds.begin(), fromClient.fds.end());
      fromClient.fds.clear();
    } else {
      closeAll(fromClient.fds);
    }
    return sound;
  }

  // Takes the server's complete replies, errors and events on to the client. False when
  // the bytes make no sense.
  bool takeServerMessages() {
    std::vector<uint8_t>& in = fromServer.bytes;
    size_t at = 0;
    bool sound = true;
    while (in.size() - at >= kMessageUnit) {
      const uint8_t* p = in.data() + at;
      const uint8_t type = p[0] & ~kSendEventFlag;
      size_t size = kMessageUnit;
      if (p[0] == kReplyType || type == kGenericEvent) size += size_t{read32(p + 4)} * 4;
      if (size > kLongestMessage) {
        sound = false;
        break;
      }
      if (in.size() - at < size) break;
      if (type != kKeymapNotify) answered = std::max(answered, requestNumbered(read16(p + 2)));
      toClient.append(p, size);
      at += size;
    }
    while (!sentToItself.empty() && sentToItself.front().number <= answered) sentToItself.pop_front();
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at));
    toClient.fds.insert(toClient.fds.end(), fromServer.fds.begin(), fromServer.fds.end());
    fromServer.fds.clear();
    return sound;
  }

  // The server is gone: every request it left unanswered gets an error, an event the client
  // sent to itself is delivered, and the relay answers from now on.
  void serverLost() {
    xcb_disconnect(server);
    server = nullptr;
    fromServer.clear();
    toServer.clear();
    for (uint64_t number = std::max(answered, requests - std::min(requests, kLargestBacklog)) + 1; number <= requests;
         ++number) {
      while (!sentToItself.empty() && sentToItself.front().number < number) sentToItself.pop_front();
      if (!sentToItself.empty() && sentToItself.front().number == number) {
        toClient.append(sentToItself.front().event.data(), kMessageUnit);
        sentToItself.pop_front();
        continue;
      }
      uint8_t error[kMessageUnit] = {kErrorType, kBadImplementation};
      write16(error + 2, static_cast<uint16_t>(number));
      toClient.append(error, sizeof error);
    }
    sentToItself.clear();
    answered = requests;
  }
};

}  // namespace

struct X11DisplayRelay::Impl {
  std::string target;  // the server's display name
  std::string user;
  std::string name;
  int listener = -1;
  int wake = -1;
  std::atomic<bool> gone{false};
  std::list<std::unique_ptr<Connection>> connections;  // the relay thread's only
  // The server connection the next client gets. Opening one reads the user's X authority
  // through libXau, whose file name is a static buffer: so it is opened while no client of
  // this process can be opening its own, at the start and while the last client waits for
  // its set-up answer.
  xcb_connection_t* spare = nullptr;
  std::thread thread;

  // False when the server does not answer.
  bool openSpare() {
    xcb_connection_t* server = xcb_connect(target.c_str(), nullptr);
    if (xcb_connection_has_error(server)) {
      xcb_disconnect(server);
      return false;
    }
    spare = server;
    return true;
  }

  ~Impl() {
    if (thread.joinable()) {
      const uint64_t one = 1;
      (void)!write(wake, &one, sizeof one);
      thread.join();
    }
    connections.clear();
    if (spare) xcb_disconnect(spare);
    if (listener >= 0) close(listener);
    if (wake >= 0) close(wake);
  }

  void accept() {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid != getpid()) {
      platform_log::write(platform_log::Level::Warning, kTag,
                          "Refused a connection to the X relay %s from process %d: it serves its own process only",
                          name.c_str(), static_cast<int>(peer.pid));
      close(fd);
      return;
    }
    if (!spare) {
      platform_log::write(platform_log::Level::Warning, kTag,
                          "The X relay %s has no connection to the X server of %s for a new client", name.c_str(),
                          target.c_str());
      close(fd);
      return;
    }
    auto connection = std::make_unique<Connection>();
    connection->client = fd;
    xcb_connection_t* server = std::exchange(spare, nullptr);
    connection->server = server;
    const xcb_setup_t* setup = xcb_get_setup(server);
    const auto* setupBytes = reinterpret_cast<const uint8_t*>(setup);
    connection->setupReply.assign(setupBytes, setupBytes + 8 + size_t{setup->length} * 4);
    connection->idBase = setup->resource_id_base;
    connection->idMask = setup->resource_id_mask;
    const int serverFd = connection->serverFd();
    fcntl(serverFd, F_SETFL, fcntl(serverFd, F_GETFL) | O_NONBLOCK);
    connections.push_back(std::move(connection));
  }

  void loseServer(Connection& connection) {
    if (!gone.exchange(true)) {
      platform_log::write(platform_log::Level::Warning, kTag, "The X server of %s went away: %s go on without it",
                          target.c_str(), user.c_str());
    }
    connection.serverLost();
  }

  void flush(Connection& c) {
    if (c.server && !c.toServer.empty() && !writeSome(c.serverFd(), c.toServer)) loseServer(c);
    if (!c.toClient.empty() && !writeSome(c.client, c.toClient)) c.closed = true;
  }

  void onClient(Connection& c, short events) {
    if (events & POLLOUT && !writeSome(c.client, c.toClient)) c.closed = true;
    if (c.closed || !(events & (POLLIN | POLLHUP | POLLERR))) return;
    const bool setUp = c.setUp;
    if (!readSome(c.client, c.fromClient)) {
      c.closed = true;
    } else if (!c.takeClientMessages()) {
      platform_log::write(platform_log::Level::Warning, kTag, "A client of the X relay %s spoke no X protocol",
                          name.c_str());
      c.closed = true;
    } else if (!setUp && c.setUp && !spare && !gone.load()) {
      openSpare();  // its answer is written after this
    }
  }

  void onServer(Connection& c, short events) {
    if (events & POLLOUT && !writeSome(c.serverFd(), c.toServer)) {
      loseServer(c);
      return;
    }
    if (!(events & (POLLIN | POLLHUP | POLLERR))) return;
    if (!readSome(c.serverFd(), c.fromServer) || !c.takeServerMessages()) loseServer(c);
  }

  void run() {
    for (;;) {
      std::vector<pollfd> watched{{wake, POLLIN, 0}, {listener, POLLIN, 0}};
      std::vector<std::pair<Connection*, bool>> owners;  // per watched connection fd: its connection, server side
      for (auto& c : connections) {
        watched.push_back({c->client, static_cast<short>(POLLIN | (c->toClient.empty() ? 0 : POLLOUT)), 0});
        owners.emplace_back(c.get(), false);
        if (c->server) {
          watched.push_back({c->serverFd(), static_cast<short>(POLLIN | (c->toServer.empty() ? 0 : POLLOUT)), 0});
          owners.emplace_back(c.get(), true);
        }
      }
      if (poll(watched.data(), watched.size(), -1) < 0) {
        if (errno == EINTR) continue;
        platform_log::write(platform_log::Level::Error, kTag, "The X relay %s stops: %s", name.c_str(),
                            std::strerror(errno));
        return;
      }
      if (watched[0].revents) return;
      if (watched[1].revents & POLLIN) accept();
      for (size_t i = 0; i < owners.size(); ++i) {
        auto [connection, serverSide] = owners[i];
        const short events = watched[i + 2].revents;
        if (!events || connection->closed) continue;
        if (serverSide) {
          if (connection->server) onServer(*connection, events);
        } else {
          onClient(*connection, events);
        }
      }
      for (auto& c : connections) {
        if (!c->closed) flush(*c);
      }
      connections.remove_if([](const std::unique_ptr<Connection>& c) { return c->closed; });
    }
  }
};

X11DisplayRelay::X11DisplayRelay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11DisplayRelay::~X11DisplayRelay() = default;

const std::string& X11DisplayRelay::name() const { return impl_->name; }

bool X11DisplayRelay::serverGone() const { return impl_->gone.load(); }

std::unique_ptr<X11DisplayRelay> X11DisplayRelay::start(const std::string& display, std::string user,
                                                        std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<X11DisplayRelay> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  const char* environment = std::getenv("DISPLAY");
  impl->target = !display.empty() ? display : environment ? environment : "";
  impl->user = std::move(user);
  if (impl->target.empty()) return fail("no X display to relay to");
  impl->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (impl->listener < 0) return fail(std::string("no socket: ") + std::strerror(errno));
  for (int attempt = 0; attempt < kTries && impl->name.empty(); ++attempt) {
    const int number = kFirstDisplay + static_cast<int>((static_cast<unsigned>(getpid()) + attempt * 97u) % kDisplays);
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, path.data(), path.size());  // the abstract name space
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (bind(impl->listener, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      impl->name = ":" + std::to_string(number);
    } else if (errno != EADDRINUSE) {
      return fail(std::string("cannot bind the relay's socket: ") + std::strerror(errno));
    }
  }
  if (impl->name.empty()) return fail("no free display number for the relay");
  if (impl->name == impl->target) return fail("the relay cannot relay to itself");
  if (!impl->openSpare()) return fail("the X server of " + impl->target + " does not answer");
  if (listen(impl->listener, 8) != 0) return fail(std::string("cannot listen: ") + std::strerror(errno));
  impl->wake = eventfd(0, EFD_CLOEXEC);
  if (impl->wake < 0) return fail(std::string("no eventfd: ") + std::strerror(errno));
  Impl* running = impl.get();
  impl->thread = std::thread([running] { running->run(); });
  return std::unique_ptr<X11DisplayRelay>(new X11DisplayRelay(std::move(impl)));
}

}  // namespace desktop
