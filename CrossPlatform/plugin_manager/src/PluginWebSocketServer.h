#pragma once
// The WebSocket server endpoint of the plug-in host: one listening socket, its connections
// and the I/O service that serves them, all on the thread that calls Run().

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <functional>
#include <vector>

#include "CrossPlatform/plugin_manager/src/PluginConnection.h"

class PluginWebSocketServer {
 public:
  explicit PluginWebSocketServer(ConnectionHandlers handlers);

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
  // Forgets the connections that have ended; whether any is left.
  bool AnyLive();

  ConnectionHandlers handlers_;   // the host's
  ConnectionHandlers tracking_;   // the host's, and the server's own bookkeeping
  std::vector<ConnectionHandle> live_;  // from accept to end
  bool stopWhenEnded_ = false;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer acceptRetry_;
  boost::asio::steady_timer stopGrace_;
};
