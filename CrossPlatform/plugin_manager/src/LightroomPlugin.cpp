/*
 * Talks to Lightroom over two loopback TCP connections, one to send (tx) and one to receive (rx),
 * with one JSON message per line. One I/O thread runs the connecting, reading, writing and retry
 * timer, and owns the connection state. Host calls reach it by posting work or through a queue
 * under a mutex. Connecting goes tx first, then rx, and counts as done only when both are up and
 * their far ends belong to the expected process. A failed read or write closes both sockets and,
 * while enabled, starts over.
 */
#include "CrossPlatform/plugin_manager/src/LightroomPlugin.h"

#include <unistd.h>

#include <atomic>
#include <utility>
#include <boost/asio.hpp>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/OutboundMessages.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/TcpSocketTable.h"

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kTag = "LightroomPlugin";
constexpr const char* kLoopback = "127.0.0.1";
constexpr int kQuickSendRetries = 5;
constexpr int kReceiveRetries = 5;
constexpr int kQuickSendRetrySeconds = 3;
constexpr int kSlowSendRetrySeconds = 10;
constexpr int kReceiveDelaySeconds = 1;

class SteadyRetryTimer : public LightroomPlugin::RetryTimer {
 public:
  explicit SteadyRetryTimer(asio::io_context& io) : timer_(io) {}
  void arm(std::chrono::milliseconds delay, std::function<void()> fired) override {
    // Setting a new expiry cancels a wait still pending, so at most one armed callback can fire.
    timer_.expires_after(delay);
    timer_.async_wait([fired = std::move(fired)](const boost::system::error_code& error) {
      // A cancelled or replaced wait completes with an error and must not start another connect
      // attempt.
      if (!error) fired();
    });
  }
  void cancel() override { timer_.cancel(); }

 private:
  asio::steady_timer timer_;
};

tcp_socket_table::Endpoint tableEndpoint(const tcp::endpoint& endpoint) {
  tcp_socket_table::Endpoint result;
  const asio::ip::address address = endpoint.address();
  const auto bytes = address.is_v4() ? asio::ip::make_address_v6(asio::ip::v4_mapped, address.to_v4()).to_bytes()
                                     : address.to_v6().to_bytes();
  std::copy(bytes.begin(), bytes.end(), result.address.begin());
  result.port = endpoint.port();
  return result;
}

}  // namespace

class LightroomPlugin::PrivateMembers {
 public:
  // The work guard, the sockets and the timer all refer to io, which is why io is declared before
  // them: it is built first and destroyed last.
  PrivateMembers(host_clock::Clock hostClock, Options opts)
      : clock(std::move(hostClock)), options(std::move(opts)), work(asio::make_work_guard(io)), sendSocket(io),
        receiveSocket(io),
        readBuffer(kMaxLineLength + 1) {
    // The options can supply another timer, whose callbacks then decide when the retries run.
    timer = options.makeTimer ? options.makeTimer(io) : std::make_unique<SteadyRetryTimer>(io);
  }

  host_clock::Clock clock;
  Options options;
  asio::io_context io;
  // Keeps io.run() from returning while no operation is pending, as before the first connect.
  asio::executor_work_guard<asio::io_context::executor_type> work;
  tcp::socket sendSocket;
  tcp::socket receiveSocket;
  // Guards outgoing and writeBuffer, since Transmit is called on host threads as well as on the
  // I/O thread.
  std::mutex queueMutex;
  std::deque<std::string> outgoing;
  // The line being written. It must stay unchanged until the write completes, and being non-empty
  // it also marks that a write is under way.
  std::string writeBuffer;
  asio::streambuf readBuffer;
  std::thread thread;
  // True once the tx connection is up and the rx connection is still to be made; it selects which
  // half DoConnectAttempt works on.
  bool sendPhase = false;
  int sendRetriesLeft = kQuickSendRetries;
  int receiveRetriesLeft = kReceiveRetries;
  std::unique_ptr<RetryTimer> timer;

  // The I/O thread's state (read elsewhere only through the accessors).
  bool enabled = false;
  bool active = false;
  // The process whose sockets count as Lightroom's. Connect handlers hold a reference to it, so
  // they check against the value at completion.
  std::uint32_t pid = 0;
  std::atomic<bool> connected{false};
  std::atomic<bool> connecting{false};
};

LightroomPlugin::LightroomPlugin(host_clock::Clock clock) : LightroomPlugin(std::move(clock), Options{}) {}

LightroomPlugin::LightroomPlugin(host_clock::Clock clock, Options options)
    : d_(std::make_unique<PrivateMembers>(std::move(clock), std::move(options))) {
  // Checked before the thread starts, because a joinable std::thread destroyed by an exception
  // would end the program.
  if (!d_->clock) throw std::invalid_argument("the Lightroom plug-in needs the host's clock");
  try {
    d_->thread = std::thread([this] {
      PLUGIN_LOG(kTag, 2, "io_service thread began");
      boost::system::error_code error;
      d_->io.run(error);
      PLUGIN_LOG(kTag, 2, "io_service thread ended, ec = %s", error.message().c_str());
    });
  } catch (const std::system_error& error) {
    throw std::system_error(error.code(), "thread constructor failed");
  }
}

LightroomPlugin::~LightroomPlugin() {
  // Stopping drops the handlers still queued, and the join ensures that none is running when the
  // members they use are destroyed.
  d_->work.reset();
  d_->io.stop();
  if (d_->thread.joinable()) d_->thread.join();
}

bool LightroomPlugin::connected() const { return d_->connected; }
bool LightroomPlugin::connecting() const { return d_->connecting; }

void LightroomPlugin::WaitForIoThread() {
  std::promise<void> done;
  // Handlers run in the order posted, so all work posted before this call has run when the promise
  // is set. Calling it on the I/O thread would block forever, since that thread would have to run
  // the handler itself.
  asio::post(d_->io, [&done] { done.set_value(); });
  done.get_future().wait();
}

// ---- events from the host ----------------------------------------------------------

void LightroomPlugin::ButtonEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                                  PluginManager::ButtonState state) {
  // Events go straight to the queue whether or not a connection exists; DoWrite decides if they
  // are sent or dropped.
  Transmit(ControlIdClickMessage(modelId, unitId, taskId, state, d_->clock()).ToJSON());
}

void LightroomPlugin::TouchEvent(std::uint32_t modelId, std::uint32_t unitId, bool touching, const std::string&,
                                 const std::string&) {
  Transmit(VantorTouchMessage(modelId, unitId, touching).ToJSON());
}

void LightroomPlugin::TurnEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                                std::int32_t delta, std::int32_t ratchetDelta, const std::string& currentToolId,
                                const std::string& currentToolOption) {
  Transmit(VantorTurnMessage(modelId, unitId, taskId, currentToolId, currentToolOption, delta, ratchetDelta,
                             d_->clock())
               .ToJSON());
}

void LightroomPlugin::ThumbwheelTurnEvent(std::uint32_t, std::uint32_t, std::uint32_t, const std::string&,
                                          PluginManager::GestureState, std::int32_t) {}

void LightroomPlugin::ToolOptionUpdated(std::uint32_t, std::uint32_t, const std::string&, const std::string&) {}

void LightroomPlugin::Activate(bool activate, std::uint32_t processId) {
  // Posted so that the flags and the pid are touched on the I/O thread only. Deactivating tells
  // Lightroom but leaves an open connection in place; a connect attempt still going gives up at
  // its next step.
  asio::post(d_->io, [this, activate, processId] {
    if (activate == d_->active) return;
    d_->active = activate;
    d_->pid = processId;
    if (d_->connected) Transmit(PluginActivationMessage(activate, sessionGUID_).ToJSON());
    if (d_->active && d_->enabled && !d_->connected) {
      PLUGIN_LOG(kTag, 2, "Activate is connecting");
      DoConnect();
    }
  });
}

void LightroomPlugin::Enable(bool enable) {
  asio::post(d_->io, [this, enable] {
    if (enable == d_->enabled) return;
    // Set before Disconnect, which reads it: with enabled already false the connection is closed
    // and no new one is begun.
    d_->enabled = enable;
    if (!enable && d_->connected) {
      PLUGIN_LOG(kTag, 2, "Enable is closing connections");
      Disconnect();
    } else if (enable && !d_->connected && d_->active) {
      PLUGIN_LOG(kTag, 2, "Enable is connecting");
      DoConnect();
    }
  });
}

// ---- connecting --------------------------------------------------------------------

void LightroomPlugin::DoConnect() {
  // Renewed even when a connect is already going, so a sequence that had fallen back to slow
  // retries gets five quick ones again. A timer already armed keeps its delay.
  d_->sendRetriesLeft = kQuickSendRetries;
  if (d_->connecting) return;
  d_->connecting = true;
  d_->sendPhase = false;
  DoConnectAttempt();
}

bool LightroomPlugin::PidListening() {
  // Asks the system's socket table whether the process listens on the send port under the current
  // user, so no connection is opened to a port that something else holds.
  const auto table = tcp_socket_table::read();
  const tcp_socket_table::Endpoint target{tcp_socket_table::mappedIPv4(127, 0, 0, 1), d_->options.sendPort};
  const bool listening = tcp_socket_table::processListensAt(table, static_cast<pid_t>(d_->pid), ::getuid(), target);
  PLUGIN_LOG(kTag, 2, "Lightroom process %u listening on port %u: %d", d_->pid, d_->options.sendPort, listening);
  return listening;
}

namespace {
// Whether the far end of a connected socket is the process's, of this user.
bool peerIsProcess(tcp::socket& socket, std::uint32_t pid) {
  // Both ends are needed to find the connection in the table. A socket that has already lost its
  // peer fails here and counts as not belonging to the process.
  boost::system::error_code error;
  const tcp::endpoint local = socket.local_endpoint(error);
  if (error) return false;
  const tcp::endpoint remote = socket.remote_endpoint(error);
  if (error) return false;
  return tcp_socket_table::peerBelongsTo(tcp_socket_table::read(), static_cast<pid_t>(pid), ::getuid(),
                                         tableEndpoint(local), tableEndpoint(remote));
}

void closeSocket(tcp::socket& socket) {
  // Errors are ignored because the socket may already be closed or never have connected.
  boost::system::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

// Connects `socket` to `target` and keeps the connection only when its far end belongs to
// the process `pid` names when the connection completes; else `failed` runs (the socket
// closed when the peer was another's), and `connected` when it is Lightroom's.
void connectToProcess(tcp::socket& socket, const tcp::endpoint& target, const std::uint32_t& pid,
                      const char* direction, std::function<void()> failed, std::function<void()> connected) {
  // The handler keeps references to the socket and the pid, so both must outlive the operation;
  // the callers pass members of PrivateMembers. The peer is checked again here because the
  // listener may have changed since the table was read.
  socket.async_connect(target, [&socket, port = target.port(), &pid, direction, failed = std::move(failed),
                                connected = std::move(connected)](const boost::system::error_code& error) {
    PLUGIN_LOG(kTag, 2, "async_connect %d completed, ec=%s", port, error.message().c_str());
    if (error) {
      failed();
      return;
    }
    if (!peerIsProcess(socket, pid)) {
      PLUGIN_LOG(kTag, 1, "The %s connection's far end is not Lightroom's (pid %u): closing it", direction, pid);
      closeSocket(socket);
      failed();
      return;
    }
    connected();
  });
}
}  // namespace

void LightroomPlugin::DoConnectAttempt() {
  // Each attempt begins here, so this is where a disable or deactivate that came during a wait
  // takes effect. An open tx socket is closed too, and connecting is cleared so that a later
  // DoConnect can start.
  if (!d_->enabled || !d_->active) {
    PLUGIN_LOG(kTag, 2, "Aborting connect attempt (enabled=%d active=%d)", d_->enabled, d_->active);
    if (d_->sendPhase) {
      closeSocket(d_->sendSocket);
      d_->sendPhase = false;
    }
    d_->connecting = false;
    return;
  }
  // Port 0 is a placeholder; only the address is used, and each connect adds its own port.
  const tcp::endpoint loopback(asio::ip::make_address(kLoopback), 0);
  if (!d_->sendPhase) {
    PLUGIN_LOG(kTag, 2, "Attempting tx connect");
    if (!PidListening()) {
      ScheduleSendRetry();
      return;
    }
    // A fresh socket for every attempt, as the previous one may be closed or in a failed state.
    d_->sendSocket = tcp::socket(d_->io);
    connectToProcess(d_->sendSocket, tcp::endpoint(loopback.address(), d_->options.sendPort), d_->pid, "tx",
                     [this] { ScheduleSendRetry(); }, [this] {
      PLUGIN_LOG(kTag, 2, "Successful tx connect, will attempt rx connect in %d seconds", kReceiveDelaySeconds);
      // From here the next timer callback goes on to the rx half, with a full set of rx retries.
      d_->sendPhase = true;
      d_->receiveRetriesLeft = kReceiveRetries;
      d_->timer->arm(std::chrono::seconds(kReceiveDelaySeconds), [this] { DoConnectAttempt(); });
    });
    return;
  }
  PLUGIN_LOG(kTag, 2, "Attempting rx connect");
  d_->receiveSocket = tcp::socket(d_->io);
  connectToProcess(d_->receiveSocket, tcp::endpoint(loopback.address(), d_->options.receivePort), d_->pid, "rx",
                   [this] { ScheduleReceiveRetry(); }, [this] {
    PLUGIN_LOG(kTag, 2, "Successful rx connect");
    d_->sendPhase = false;
    d_->connecting = false;
    // Enable(false) closes only an established connection. If it came while this connect was under
    // way, closing both sockets falls to this handler.
    if (!d_->enabled) {
      PLUGIN_LOG(kTag, 2, "async_connect is closing connections (not enabled)");
      closeSocket(d_->sendSocket);
      closeSocket(d_->receiveSocket);
      return;
    }
    // Set only with both sockets up, since DoWrite and Disconnect take it to cover the pair.
    d_->connected = true;
    DoRead();
  });
}

void LightroomPlugin::ScheduleSendRetry() {
  int seconds = kSlowSendRetrySeconds;
  // With 5 quick retries at 3 seconds, about 15 seconds pass before the delay becomes 10 seconds,
  // which then repeats without limit until the plug-in is disabled or deactivated.
  if (d_->sendRetriesLeft > 0) {
    seconds = kQuickSendRetrySeconds;
    PLUGIN_LOG(kTag, 2, "Will retry tx connect quickly in %d seconds (%d quick retries left)", seconds,
               d_->sendRetriesLeft);
    --d_->sendRetriesLeft;
  } else {
    PLUGIN_LOG(kTag, 2, "Will retry tx connect slowly in %d seconds", seconds);
  }
  d_->timer->arm(std::chrono::seconds(seconds), [this] { DoConnectAttempt(); });
}

void LightroomPlugin::ScheduleReceiveRetry() {
  // The first rx attempt and 5 retries make six tries, one second apart. The sixth failure finds
  // the count at 0, closes tx and clears sendPhase, so the next attempt starts again from the tx
  // half.
  if (d_->receiveRetriesLeft > 0) {
    PLUGIN_LOG(kTag, 2, "Will retry rx connect in %d second (%d retries left)", kReceiveDelaySeconds,
               d_->receiveRetriesLeft);
    --d_->receiveRetriesLeft;
  } else {
    PLUGIN_LOG(kTag, 2, "No more rx connect retries, closing tx port, restarting with tx connect in %d seconds",
               kReceiveDelaySeconds);
    closeSocket(d_->sendSocket);
    d_->sendPhase = false;
  }
  d_->timer->arm(std::chrono::seconds(kReceiveDelaySeconds), [this] { DoConnectAttempt(); });
}

// ---- lines -------------------------------------------------------------------------

void LightroomPlugin::Transmit(const std::string& text) {
  std::string line;
  line.reserve(text.size() + 1);
  // A newline marks the end of a message, so any inside the text are removed before the single one
  // is added: "a\nb" is sent as "ab" and a newline.
  for (char c : text)
    if (c != '\n') line += c;
  line += '\n';
  {
    std::lock_guard lock(d_->queueMutex);
    d_->outgoing.push_back(std::move(line));
  }
  // Posted after the lock is released; DoWrite takes the same mutex on the I/O thread.
  asio::post(d_->io, [this] { DoWrite(); });
}

void LightroomPlugin::DoWrite() {
  std::lock_guard lock(d_->queueMutex);
  if (d_->outgoing.empty()) return;
  if (!d_->connected) {
    // Lines queued without a connection are dropped, so a new connection does not begin with old
    // dial and button events.
    d_->outgoing.clear();
    return;
  }
  // One write at a time keeps lines whole and in order. A line that arrives meanwhile stays
  // queued, and the completion handler calls DoWrite again for it.
  if (!d_->writeBuffer.empty()) return;
  d_->writeBuffer = std::move(d_->outgoing.front());
  d_->outgoing.pop_front();
  // Starting the write with the mutex held is fine, as asio does not run the completion handler
  // from within this call.
  asio::async_write(d_->sendSocket, asio::buffer(d_->writeBuffer),
                    [this](const boost::system::error_code& error, std::size_t) {
                      PLUGIN_LOG(kTag, 2, "async_write completed, ec=%s", error.message().c_str());
                      {
                        // The lock ends with this block because DoWrite below locks the same
                        // mutex, which is not recursive.
                        std::lock_guard lock(d_->queueMutex);
                        d_->writeBuffer.clear();
                      }
                      if (error) {
                        PLUGIN_LOG(kTag, 2, "async_write closing ports, initiating connect");
                        Disconnect();
                      }
                      DoWrite();
                    });
}

void LightroomPlugin::DoRead() {
  asio::async_read_until(
      d_->receiveSocket, d_->readBuffer, '\n', [this](const boost::system::error_code& error, std::size_t length) {
        PLUGIN_LOG(kTag, 2, "async_read_until completed, ec=%s", error.message().c_str());
        if (error) {
          // A line longer than the buffer ends as "not found" with the buffer full.
          if (error == asio::error::not_found)
            PLUGIN_LOG(kTag, 0, "A line from Lightroom is longer than %zu bytes: closing the connections",
                       kMaxLineLength);
          PLUGIN_LOG(kTag, 2, "async_read_until closing ports, initiating connect");
          Disconnect();
          return;
        }
        // The length counts up to and including the newline, but the buffer may hold more. With
        // "ab\ncd" the length is 3, the line is "ab", and "cd" stays for the next read.
        std::string line(asio::buffers_begin(d_->readBuffer.data()),
                         asio::buffers_begin(d_->readBuffer.data()) + static_cast<std::ptrdiff_t>(length - 1));
        d_->readBuffer.consume(length);
        ProcessInput(line);
        // The next read starts only after the line has been handled, so messages are processed one
        // by one in the order received.
        if (d_->connected) DoRead();
      });
}

void LightroomPlugin::ProcessInput(const std::string& line) {
  PLUGIN_LOG(kTag, 3, "msg %s", line.c_str());
  // The message lives until this method returns, so event handlers get a reference that is valid
  // only during their call. They run on the I/O thread and hold up reading and writing meanwhile.
  std::unique_ptr<JSONMessage> message(PluginMessage::ParsePluginMessage(line));
  if (!message) {
    PLUGIN_LOG(kTag, 0, "Invalid message received.");
    return;
  }
  if (const auto* registration = dynamic_cast<const RegistrationMessage*>(message.get())) {
    PLUGIN_LOG(kTag, 2, "Lightroom registered: pid=%u, ver=%s", registration->Number(),
               registration->ApplicationVersion().c_str());
    std::vector<std::string> flags;
    if (events_) events_->HandleGetPluginFlags(pluginGUID_, flags);
    // The acknowledgement is queued before the activation, and the queue keeps that order on the
    // wire.
    Transmit(RegistrationAcknowledgeMessage(pluginGUID_, sessionGUID_, 0, 200, true, flags).ToJSON());
    Transmit(PluginActivationMessage(true, sessionGUID_).ToJSON());
  } else if (const auto* toolChange = dynamic_cast<const ToolChangeMessage*>(message.get())) {
    PLUGIN_LOG(kTag, 2, "Lightroom tool change: tool=%s", toolChange->ToolId().c_str());
    if (events_) events_->HandleToolChangeMessage(*toolChange);
  } else if (const auto* toolUpdate = dynamic_cast<const ToolUpdateMessage*>(message.get())) {
    PLUGIN_LOG(kTag, 2, "Lightroom tool update: tool=%s, %d values", toolUpdate->ToolId().c_str(),
               static_cast<int>(toolUpdate->Options().size()));
    if (events_) events_->HandleToolUpdateMessage(*toolUpdate);
  }
}

void LightroomPlugin::Disconnect() {
  PLUGIN_LOG(kTag, 2, "Lightroom disconnect, _connected=%d, _enabled=%d", d_->connected.load(), d_->enabled);
  // Closing the sockets makes pending reads and writes fail, and their handlers call this method
  // too. The check turns such a call away while no connection is up, so the host is not told
  // twice.
  if (!d_->connected) return;
  closeSocket(d_->sendSocket);
  closeSocket(d_->receiveSocket);
  // Drops a partly received line, which would otherwise be joined to the first line of the next
  // connection.
  d_->readBuffer.consume(d_->readBuffer.size());
  // Cleared before the host is told and before DoConnect, so both find the connection already
  // gone.
  d_->connected = false;
  PLUGIN_LOG(kTag, 2, "Now disconnected, _enabled=%d", d_->enabled);
  if (events_) events_->HandleDisconnect(sessionGUID_);
  if (d_->enabled) DoConnect();
}
