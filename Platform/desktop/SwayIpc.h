#pragma once
// A client of sway's IPC socket (sway-ipc(7); i3-compatible compositors speak the same): a
// message is the magic "i3-ipc", the payload's length and the message type (both 32-bit,
// native byte order) and a JSON payload. The socket is used only when it is a socket owned
// by this process's user: a socket of someone else's could feed us any window or take our
// commands.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace desktop {

class SwayIpc {
 public:
  // Message types this suite sends; an event's type has the high bit set.
  enum Type : std::uint32_t {
    kRunCommand = 0,
    kGetWorkspaces = 1,
    kSubscribe = 2,
    kGetOutputs = 3,
    kGetTree = 4,
  };
  static constexpr std::uint32_t kEventBit = 0x80000000u;
  static constexpr std::uint32_t kWindowEvent = kEventBit | 3u;
  static constexpr std::uint32_t kWorkspaceEvent = kEventBit | 0u;
  // The largest payload read: a tree of many windows is large, but not this large.
  static constexpr std::uint32_t kMaxPayload = 16u << 20;

  struct Message {
    std::uint32_t type = 0;
    std::string payload;
  };

  // The socket at `path` ($SWAYSOCK when empty); nullptr when it is missing, is no socket,
  // is not the user's own or does not accept; `why` then says which.
  static std::unique_ptr<SwayIpc> connect(std::string path = {}, std::string* why = nullptr);
  ~SwayIpc();
  SwayIpc(const SwayIpc&) = delete;
  SwayIpc& operator=(const SwayIpc&) = delete;

  int fd() const { return fd_; }
  // Sends a request and waits (bounded) for its reply, skipping events that come first;
  // nullopt when the compositor does not answer or the connection broke.
  std::optional<std::string> request(Type type, std::string_view payload = {});
  bool send(std::uint32_t type, std::string_view payload);
  // The next whole message, waiting at most `timeoutMs` for it (0: only what is there).
  std::optional<Message> receive(int timeoutMs);
  bool broken() const { return broken_; }

 private:
  explicit SwayIpc(int fd) : fd_(fd) {}
  bool readExactly(char* into, std::size_t size, int timeoutMs);

  int fd_ = -1;
  bool broken_ = false;
};

}  // namespace desktop
