#pragma once
// A private X server that goes away at a chosen request of a client, for the tests of what
// a connection's user does at the loss: a display of its own relays every connection to
// the server, byte for byte, and at the connection's request number `at` (counted from 0,
// the first after the connection's setup, so the opening's own requests count too) it
// closes both ends instead, as the server's end would. From then on the display answers no
// one (new connections end at once), as no server does.

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace corv::testing {

class XServerGoneAtRequest {
 public:
  // `server`: the display (":N") of the server the connections reach.
  XServerGoneAtRequest(const std::string& server, int at) : serverNumber_(server.substr(1)), at_(at) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Display numbers above the ones X servers, the tests' own servers and the agent's
    // relay take.
    constexpr unsigned kFirst = 60000, kNumbers = 5000, kTries = 200;
    for (unsigned attempt = 0; attempt < kTries && name_.empty(); ++attempt) {
      const unsigned number = kFirst + (static_cast<unsigned>(getpid()) * 13u + attempt * 97u) % kNumbers;
      const sockaddr_un address = addressOf(std::to_string(number));
      if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), kAddressLength(address)) == 0)
        name_ = ":" + std::to_string(number);
    }
    if (name_.empty() || listen(listener_, 16) != 0) {
      name_.clear();
      return;
    }
    stop_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { relay(); });
  }
  ~XServerGoneAtRequest() {
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      while (write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
      }
      thread_.join();
    }
    for (Link& link : links_) link.close();
    if (stop_ >= 0) ::close(stop_);
    if (listener_ >= 0) ::close(listener_);
  }
  XServerGoneAtRequest(const XServerGoneAtRequest&) = delete;
  XServerGoneAtRequest& operator=(const XServerGoneAtRequest&) = delete;

  // The display to connect to; empty when none could be taken.
  const std::string& name() const { return name_; }
  // Whether a connection reached request `at`: the server is gone from then on.
  bool gone() const { return gone_.load(); }

 private:
  // One client's connection and the server's end of it.
  struct Link {
    int client = -1;
    int server = -1;
    // What the client sent that is not taken apart yet.
    std::vector<unsigned char> pending;
    bool setUp = false;
    bool bigEndian = false;
    int requests = 0;
    // Bytes of the current request (or of the setup) still to pass unread.
    std::size_t through = 0;

    void close() {
      if (client >= 0) ::close(client);
      if (server >= 0) ::close(server);
      client = server = -1;
    }
  };

  static sockaddr_un addressOf(const std::string& number) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + number;
    std::memcpy(address.sun_path + 1, path.data(), path.size());  // the abstract name space, as X servers
    return address;
  }
  static socklen_t kAddressLength(const sockaddr_un& address) {
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(address.sun_path + 1));
  }

  int connectToServer() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un abstract = addressOf(serverNumber_);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&abstract), kAddressLength(abstract)) == 0) return fd;
    sockaddr_un path{};
    path.sun_family = AF_UNIX;
    const std::string file = "/tmp/.X11-unix/X" + serverNumber_;
    std::memcpy(path.sun_path, file.data(), file.size());
    if (connect(fd, reinterpret_cast<const sockaddr*>(&path), sizeof path) == 0) return fd;
    ::close(fd);
    return -1;
  }

  std::uint32_t number(const unsigned char* bytes, int size, bool bigEndian) const {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= std::uint32_t(bytes[bigEndian ? size - 1 - i : i]) << (8 * i);
    return value;
  }

  static bool sendAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
      const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) return false;
      bytes += sent;
      size -= static_cast<std::size_t>(sent);
    }
    return true;
  }

  // Passes on what the client sent up to the start of request `at_`; false once the link
  // ends there (or broke).
  bool fromClient(Link& link) {
    unsigned char buffer[65536];
    const ssize_t got = recv(link.client, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    link.pending.insert(link.pending.end(), buffer, buffer + got);
    std::size_t passed = 0;
    for (;;) {
      const std::size_t left = link.pending.size() - passed;
      if (link.through > 0) {
        const std::size_t step = std::min(left, link.through);
        passed += step;
        link.through -= step;
        if (link.through > 0 || step == left) break;
        continue;
      }
      const unsigned char* head = link.pending.data() + passed;
      if (!link.setUp) {
        // The setup: byte order, version, then the lengths of the authorisation's name and data.
        if (left < 12) break;
        link.bigEndian = head[0] == 'B';
        const std::size_t nameLength = number(head + 6, 2, link.bigEndian);
        const std::size_t dataLength = number(head + 8, 2, link.bigEndian);
        link.through = 12 + (nameLength + 3) / 4 * 4 + (dataLength + 3) / 4 * 4;
        link.setUp = true;
        continue;
      }
      if (left < 4) break;
      if (link.requests == at_) {
        if (!sendAll(link.server, link.pending.data(), passed)) return false;
        gone_ = true;
        return false;
      }
      // A request's length in units of 4 bytes; 0 for one with the big requests' longer length.
      std::size_t units = number(head + 2, 2, link.bigEndian);
      if (units == 0) {
        if (left < 8) break;
        units = number(head + 4, 4, link.bigEndian);
      }
      ++link.requests;
      link.through = units * 4;
      if (link.through == 0) return false;  // no request is that short
    }
    if (!sendAll(link.server, link.pending.data(), passed)) return false;
    link.pending.erase(link.pending.begin(), link.pending.begin() + static_cast<std::ptrdiff_t>(passed));
    return true;
  }

  bool fromServer(Link& link) {
    unsigned char buffer[65536];
    const ssize_t got = recv(link.server, buffer, sizeof buffer, 0);
    return got > 0 && sendAll(link.client, buffer, static_cast<std::size_t>(got));
  }

  void relay() {
    for (;;) {
      std::vector<pollfd> fds{{stop_, POLLIN, 0}, {listener_, POLLIN, 0}};
      for (const Link& link : links_) {
        fds.push_back({link.client, POLLIN, 0});
        fds.push_back({link.server, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents) return;
      bool ended = false;
      for (std::size_t i = 0; i < links_.size(); ++i) {
        Link& link = links_[i];
        const bool clientOk = !fds[2 + 2 * i].revents || fromClient(link);
        const bool serverOk = !clientOk || !fds[3 + 2 * i].revents || fromServer(link);
        if (!clientOk || !serverOk) {
          link.close();
          ended = true;
        }
      }
      if (gone_) {
        for (Link& link : links_) link.close();
        ended = true;
      }
      if (ended) std::erase_if(links_, [](const Link& link) { return link.client < 0; });
      if (fds[1].revents) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int server = gone_ ? -1 : connectToServer();
        if (server < 0) {
          ::close(client);
          continue;
        }
        Link link;
        link.client = client;
        link.server = server;
        links_.push_back(std::move(link));
      }
    }
  }

  std::string serverNumber_;
  int at_;
  std::string name_;
  int listener_ = -1;
  int stop_ = -1;
  std::atomic<bool> gone_{false};
  std::vector<Link> links_;  // the relay's thread's, until it ended
  std::thread thread_;
};

}  // namespace corv::testing
