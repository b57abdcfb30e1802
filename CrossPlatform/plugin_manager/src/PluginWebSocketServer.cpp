/*
 * Accepts plug-in connections on one listening socket and limits how many may stay unregistered,
 * and for how long. Accept, the retry timer and the sweep timer each re-arm themselves on the same
 * I/O service, so `live_` and the counters need no lock as long as only the server thread touches
 * them. Call Listen before StartAccepting, then Run. An orderly end is CloseListener, CloseAll,
 * then StopWhenConnectionsEnded; the close handler's bookkeeping stops the service once the last
 * connection has ended.
 */
#include "CrossPlatform/plugin_manager/src/PluginWebSocketServer.h"

#include <boost/asio/post.hpp>
#include <chrono>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// After a failed accept (out of descriptors, say) the next one waits this long.
constexpr std::chrono::milliseconds kAcceptRetryDelay{100};
constexpr std::chrono::seconds kSweepPeriod{1};

// Null stands for a connection object that is already gone, so results of lock() can be passed in
// directly.
bool unregisteredAndOpen(const std::shared_ptr<PluginConnection>& connection) {
  return connection && !connection->HasEnded() && !connection->Registered();
}

}  // namespace

PluginWebSocketServer::PluginWebSocketServer(ConnectionHandlers handlers, platform_log::LogRateLimiter& connectionLines,
                                             host_clock::Clock clock, PeerUid peerUid)
    : handlers_(std::move(handlers)),
      connectionLines_(connectionLines),
      clock_(std::move(clock)),
      peerUid_(std::move(peerUid)),
      acceptor_(io_),
      acceptRetry_(io_),
      stopGrace_(io_),
      sweep_(io_) {
  tracking_.validate = handlers_.validate;
  tracking_.message = handlers_.message;
  tracking_.open = handlers_.open;
  // The host's handler runs first, because Ended() may stop the service.
  tracking_.close = [this](const ConnectionHandle& connection) {
    handlers_.close(connection);
    Ended();
  };
}

boost::system::error_code PluginWebSocketServer::Listen(const tcp::endpoint& endpoint) {
  boost::system::error_code error;
  if (!acceptor_.is_open()) acceptor_.open(endpoint.protocol(), error);
  // Must come before bind to have an effect on it.
  if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
  // Closing after a failed step lets a later Listen start again from open.
  if (error) {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
  }
  return error;
}

tcp::endpoint PluginWebSocketServer::LocalEndpoint() const {
  boost::system::error_code error;
  // On an error this is a default-constructed endpoint. After binding to port 0 it tells the port
  // the system chose.
  return acceptor_.local_endpoint(error);
}

void PluginWebSocketServer::StartAccepting() {
  Accept();
  SweepIdle();
}

void PluginWebSocketServer::LogAcceptFailure(const boost::system::error_code& error) {
  const std::uint64_t now = clock_();
  // The flag lets the very first failure through whatever the clock reads. With a retry every 100
  // ms, a lasting fault logs at 0 ms, counts 599 failures, and logs again at 60,000 ms with that
  // number. The subtraction is unsigned, so the clock must not run backwards.
  if (acceptFailureLogged_ && now - lastAcceptFailureLogMs_ < kAcceptFailureLogPeriodMs) {
    ++acceptFailuresUnlogged_;
    return;
  }
  PLUGIN_LOG(plugin_log::kPluginManager, 1, "-- WebSockets Server: accepting failed: %s (%zu more failures since the last line)",
             error.message().c_str(), acceptFailuresUnlogged_);
  acceptFailureLogged_ = true;
  lastAcceptFailureLogMs_ = now;
  acceptFailuresUnlogged_ = 0;
}

// Runs before the new connection joins `live_`, so ending one at a count of 128 leaves room for
// exactly one. A full user loses their own oldest connection, not somebody else's; a connection of
// unknown user counts only toward the total.
void PluginWebSocketServer::LimitUnregistered(const std::optional<uid_t>& uid) {
  std::size_t total = 0;
  std::size_t ofUser = 0;
  for (const Live& live : live_) {
    if (!unregisteredAndOpen(live.connection.lock())) continue;
    ++total;
    if (uid && live.uid == uid) ++ofUser;
  }
  const bool userFull = uid && ofUser >= kMaxUnregisteredPerUser;
  if (!userFull && total < kMaxUnregistered) return;
  for (const Live& live : live_) {  // the oldest first
    const auto connection = live.connection.lock();
    if (!unregisteredAndOpen(connection) || (userFull && live.uid != uid)) continue;
    PLUGIN_LOG_FROM(connectionLines_, uid, plugin_log::kPluginManager, 1,
                    "-- WebSockets Server: too many connections without a registered plugin%s; ending the oldest.",
                    userFull ? " of one user" : "");
    connection->Abort();
    return;
  }
}

void PluginWebSocketServer::SweepIdle() {
  const std::uint64_t now = clock_();
  for (const Live& live : live_) {
    const auto connection = live.connection.lock();
    // Checked once per second, so a connection accepted at 5,000 ms ends at the first sweep from
    // 15,000 ms on, about a second late at most.
    if (unregisteredAndOpen(connection) && now - live.acceptedAtMs >= kRegistrationDeadlineMs) {
      PLUGIN_LOG_FROM(connectionLines_, live.uid, plugin_log::kPluginManager, 2,
                      "-- WebSockets Server: ending a connection that registered no plugin within %d s.",
                      static_cast<int>(kRegistrationDeadlineMs / 1000));
      connection->Abort();
    }
  }
  AnyLive();  // forgets the ended ones
  sweep_.expires_after(kSweepPeriod);
  sweep_.async_wait([this](boost::system::error_code error) {
    if (!error) SweepIdle();
  });
}

void PluginWebSocketServer::Accept() {
  acceptor_.async_accept(io_, [this](boost::system::error_code error, tcp::socket socket) {
    // The second test catches an accept that had completed before the listener closed but whose
    // handler runs only afterwards; its socket is dropped here.
    if (error == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (error) {
      LogAcceptFailure(error);
      // Accepting again at once would spin while the cause of the failure lasts.
      acceptRetry_.expires_after(kAcceptRetryDelay);
      acceptRetry_.async_wait([this](boost::system::error_code waitError) {
        if (!waitError) Accept();
      });
      return;
    }
    // Device events are small frames that must leave at once.
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    const auto connection = std::make_shared<PluginConnection>(std::move(socket), tracking_);
    const std::optional<uid_t> uid = peerUid_ ? peerUid_(connection) : std::nullopt;
    connection->SetPeerUid(uid);
    AnyLive();
    LimitUnregistered(uid);
    // Recorded before Start(), so the connection is already tracked when its first events arrive.
    live_.push_back({connection, clock_(), uid});
    connection->Start();
    Accept();
  });
}

void PluginWebSocketServer::Run() {
  // Keeps run() from returning when nothing is pending, for example with the listener closed and
  // no connection left.
  const auto work = asio::make_work_guard(io_);
  io_.run();
}

void PluginWebSocketServer::Stop() { io_.stop(); }

void PluginWebSocketServer::Post(std::function<void()> work) { asio::post(io_, std::move(work)); }

// Connections already accepted go on, but with the sweep cancelled their registration deadline is
// no longer enforced.
void PluginWebSocketServer::CloseListener() {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  acceptRetry_.cancel();
  sweep_.cancel();
}

bool PluginWebSocketServer::AnyLive() {
  std::erase_if(live_, [](const Live& live) {
    const auto connection = live.connection.lock();
    return !connection || connection->HasEnded();
  });
  return !live_.empty();
}

void PluginWebSocketServer::Ended() {
  // Relies on HasEnded() being true by the time the close handler runs; otherwise the connection
  // still counts as live and the grace timer does the stopping.
  if (stopWhenEnded_ && !AnyLive()) Stop();
}

void PluginWebSocketServer::CloseAll(boost::beast::websocket::close_code code) {
  // Works on a copy, since a close handler running inside the loop could reach AnyLive(), which
  // erases from `live_`.
  for (const Live& live : std::vector<Live>(live_)) {
    if (const auto connection = live.connection.lock()) {
      connection->StopReading();
      connection->Close(code, "");
    }
  }
}

void PluginWebSocketServer::StopWhenConnectionsEnded(std::chrono::milliseconds grace) {
  // With nothing live no close handler will come, so the stop has to happen here.
  if (!AnyLive()) {
    Stop();
    return;
  }
  stopWhenEnded_ = true;
  stopGrace_.expires_after(grace);
  stopGrace_.async_wait([this](boost::system::error_code error) {
    if (!error) Stop();
  });
}
