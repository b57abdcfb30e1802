#pragma once
// The WebSocket server endpoint of the plug-in host: one listening socket, its connections
// and the I/O service that serves them, all on the thread that calls Run(). Its lines
// about connections go through the host's limiter of the lines connections can cause,
// counted against the connection's user; its deadlines are measured by the host's clock.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "CrossPlatform/plugin_manager/src/PluginConnection.h"
#include "Platform/log/LogRateLimiter.h"

class PluginWebSocketServer {
 public:
  // A connection that has not registered a plug-in this long after it was accepted is ended.
  static constexpr std::uint64_t kRegistrationDeadlineMs = 10'000;
  // At most this many connections without a registered plug-in, in all and per user; a new
  // one beyond ends the oldest of them (so idle connections never lock a plug-in out).
  static constexpr std::size_t kMaxUnregistered = 128;
  static constexpr std::size_t kMaxUnregisteredPerUser = 32;
  // A failing accept is logged once per this time, with the count of failures.
  static constexpr std::uint64_t kAcceptFailureLogPeriodMs = 60'000;

  // Who owns a connection's peer socket (nullopt: unknown).
  using PeerUid = std::function<std::optional<uid_t>(const ConnectionHandle&)>;

  PluginWebSocketServer(ConnectionHandlers handlers, platform_log::LogRateLimiter& connectionLines,
                        host_clock::Clock clock, PeerUid peerUid = {});

  // Opens, binds (with address reuse) and listens; the error of the step that failed.
  boost::system::error_code Listen(const boost::asio::ip::tcp::endpoint& endpoint);
  boost::asio::ip::tcp::endpoint LocalEndpoint() const;
  void StartAccepting();
  // Serves until Stop().
  void Run();
  // Stops the I/O service (any thread); Run() returns.
  void Stop();
  // Runs `work` on the server thread (any thread may post).
  void Post(std::function<void()> work);
  // Stops accepting new connections (server thread).
  void CloseListener();
  // Closes every connection, open or opening, with `code` and an empty reason (server thread).
  void CloseAll(boost::beast::websocket::close_code code);
  // Stops the I/O service once every connection has ended, at the latest after `grace`.
  void StopWhenConnectionsEnded(std::chrono::milliseconds grace);

 private:
  void Accept();
  void Ended();
  // Makes room for one more unregistered connection of `uid`.
  void LimitUnregistered(const std::optional<uid_t>& uid);
  // Ends the connections past their registration deadline, then looks again in a second.
  void SweepIdle();
  void LogAcceptFailure(const boost::system::error_code& error);
  // Forgets the connections that have ended; whether any is left.
  bool AnyLive();

  ConnectionHandlers handlers_;   // the host's
  ConnectionHandlers tracking_;   // the host's, and the server's own bookkeeping
  struct Live {
    ConnectionHandle connection;
    std::uint64_t acceptedAtMs;
    std::optional<uid_t> uid;
  };
  std::vector<Live> live_;  // from accept to end, oldest first
  platform_log::LogRateLimiter& connectionLines_;
  host_clock::Clock clock_;
  PeerUid peerUid_;
  std::uint64_t lastAcceptFailureLogMs_ = 0;
  bool acceptFailureLogged_ = false;
  std::size_t acceptFailuresUnlogged_ = 0;
  bool stopWhenEnded_ = false;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer acceptRetry_;
  boost::asio::steady_timer stopGrace_;
  boost::asio::steady_timer sweep_;
};
