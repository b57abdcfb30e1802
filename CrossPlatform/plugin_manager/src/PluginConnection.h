#pragma once
// One plug-in's WebSocket connection to the host's server: the opening handshake (judged
// by its Origin), then text frames both ways. Every operation runs on the server thread.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "CrossPlatform/plugin_manager/src/TextFramesAsBinary.h"

class PluginConnection;
// The host keeps connections by weak handle: a closed connection goes away on its own.
using ConnectionHandle = std::weak_ptr<PluginConnection>;

// What the server does at each step of a connection's life.
struct ConnectionHandlers {
  // The Origin header (nullopt without one) → whether the handshake is accepted.
  std::function<bool(const ConnectionHandle&, const std::optional<std::string>& origin)> validate;
  std::function<void(const ConnectionHandle&)> open;
  std::function<void(const ConnectionHandle&, const std::string& payload)> message;
  // Once per accepted connection, when it has ended.
  std::function<void(const ConnectionHandle&)> close;
};

class PluginConnection : public std::enable_shared_from_this<PluginConnection> {
 public:
  // Messages up to this size are read whole; of a longer one the host gets only its first
  // kReadLimit + 1 bytes (and refuses it: its own limit is far smaller).
  static constexpr std::size_t kReadLimit = 64 * 1024;
  static constexpr std::size_t kReadChunk = 16 * 1024;

  PluginConnection(boost::asio::ip::tcp::socket socket, const ConnectionHandlers& handlers);

  // Reads the opening handshake and, once accepted, frame after frame.
  void Start();
  // Queues one text frame; frames leave in the order queued. Dropped once closing.
  void Send(std::string text);
  // Stops reading after the frame being read, if any.
  void StopReading();
  // Sends a close frame with the code and reason; the connection ends when the peer
  // answers (or the handshake times out). During the opening handshake the close follows
  // as soon as the handshake is done. A second call does nothing.
  void Close(boost::beast::websocket::close_code code, const std::string& reason);
  // Whether the connection has ended (its close handler ran).
  bool HasEnded() const { return ended_; }
  // Ends the connection at once, without a closing handshake (an idle or surplus one).
  void Abort();
  // The host registered a plug-in on the connection.
  void MarkRegistered() { registered_ = true; }
  bool Registered() const { return registered_; }
  // The user of the peer's socket, as the server found it on accepting (nullopt: unknown).
  void SetPeerUid(std::optional<uid_t> uid) { peerUid_ = uid; }
  std::optional<uid_t> PeerUid() const { return peerUid_; }
  // Our socket's address and the peer's; false once the socket is closed.
  bool Endpoints(boost::asio::ip::tcp::endpoint& local, boost::asio::ip::tcp::endpoint& remote) const;

 private:
  void OnRequest(boost::beast::error_code error);
  void Refuse(boost::beast::http::status status);
  void ReadFrame();
  void OnFrame(boost::beast::error_code error);
  void WriteNext();
  void Ended();

  boost::beast::websocket::stream<TextFramesAsBinary<boost::beast::tcp_stream>> ws_;
  const ConnectionHandlers& handlers_;
  boost::beast::flat_buffer buffer_;
  boost::beast::http::request<boost::beast::http::string_body> request_;
  std::string message_;     // the message being read
  bool overLimit_ = false;  // it went past kReadLimit: its rest is dropped
  std::deque<std::string> outgoing_;
  bool accepted_ = false;
  std::optional<std::pair<boost::beast::websocket::close_code, std::string>> closeWhenAccepted_;
  bool reading_ = true;
  bool registered_ = false;
  std::optional<uid_t> peerUid_;
  bool closing_ = false;
  bool ended_ = false;
};
