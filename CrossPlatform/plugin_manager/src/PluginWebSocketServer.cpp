#include "CrossPlatform/plugin_manager/src/PluginWebSocketServer.h"

#include <boost/asio/post.hpp>
#include <chrono>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// After a failed accept (out of descriptors, say) the next one waits this long.
constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

}  // namespace

PluginWebSocketServer::PluginWebSocketServer(ConnectionHandlers handlers)
    : handlers_(std::move(handlers)), acceptor_(io_), acceptRetry_(io_), stopGrace_(io_) {
  tracking_.validate = handlers_.validate;
  tracking_.message = handlers_.message;
  tracking_.open = handlers_.open;
  tracking_.close = [this](const ConnectionHandle& connection) {
    handlers_.close(connection);
    Ended();
  };
}

boost::system::error_code PluginWebSocketServer::Listen(const tcp::endpoint& endpoint) {
  boost::system::error_code error;
  if (!acceptor_.is_open()) acceptor_.open(endpoint.protocol(), error);
  if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
  }
  return error;
}

tcp::endpoint PluginWebSocketServer::LocalEndpoint() const {
  boost::system::error_code error;
  return acceptor_.local_endpoint(error);
}

void PluginWebSocketServer::StartAccepting() { Accept(); }

void PluginWebSocketServer::Accept() {
  acceptor_.async_accept(io_, [this](boost::system::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (error) {
      PLUGIN_LOG(plugin_log::kPluginManager, 1, "-- WebSockets Server: accepting failed: %s", error.message().c_str());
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
    live_.push_back(connection);
    connection->Start();
    Accept();
  });
}

void PluginWebSocketServer::Run() {
  const auto work = asio::make_work_guard(io_);
  io_.run();
}

void PluginWebSocketServer::Stop() { io_.stop(); }

void PluginWebSocketServer::Post(std::function<void()> work) { asio::post(io_, std::move(work)); }

void PluginWebSocketServer::CloseListener() {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  acceptRetry_.cancel();
}

bool PluginWebSocketServer::AnyLive() {
  std::erase_if(live_, [](const ConnectionHandle& handle) {
    const auto connection = handle.lock();
    return !connection || connection->HasEnded();
  });
  return !live_.empty();
}

void PluginWebSocketServer::Ended() {
  if (stopWhenEnded_ && !AnyLive()) Stop();
}

void PluginWebSocketServer::CloseAll(boost::beast::websocket::close_code code) {
  for (const ConnectionHandle& handle : std::vector<ConnectionHandle>(live_)) {
    if (const auto connection = handle.lock()) {
      connection->StopReading();
      connection->Close(code, "");
    }
  }
}

void PluginWebSocketServer::StopWhenConnectionsEnded(std::chrono::milliseconds grace) {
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
