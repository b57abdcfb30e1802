/*
 * Drives one connection as a chain of asynchronous steps: read the HTTP request, validate it,
 * accept the upgrade, then read frame after frame while queued texts are written one at a time.
 * Each pending operation captures a shared pointer, so the connection lives until its last
 * completion has run, while the handlers get only a weak handle. The flags accepted_, closing_ and
 * ended_ decide what Send and Close may still do. An accepted connection finishes in Ended, after
 * a failed read or a completed close.
 */
#include "CrossPlatform/plugin_manager/src/PluginConnection.h"

#include <chrono>

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;

namespace {

constexpr std::chrono::seconds kHandshakeTimeout{30};
constexpr std::size_t kRequestLimit = 8 * 1024;

}  // namespace

// The handlers are kept by reference, so they must outlive the connection. The object must be
// owned by a shared_ptr before Start, which calls shared_from_this.
PluginConnection::PluginConnection(boost::asio::ip::tcp::socket socket, const ConnectionHandlers& handlers)
    : ws_(std::move(socket)), handlers_(handlers) {}

void PluginConnection::Start() {
  // One deadline covers reading the request and, on a refusal, writing the answer; after 30
  // seconds the pending operation fails.
  beast::get_lowest_layer(ws_).expires_after(kHandshakeTimeout);
  auto parser = std::make_shared<http::request_parser<http::string_body>>();
  parser->header_limit(kRequestLimit);
  parser->body_limit(kRequestLimit);
  http::async_read(beast::get_lowest_layer(ws_), buffer_, *parser,
                   [self = shared_from_this(), parser](beast::error_code error, std::size_t) {
                     if (!error) self->request_ = parser->release();
                     self->OnRequest(error);
                   });
}

void PluginConnection::OnRequest(beast::error_code error) {
  if (error) return;  // never accepted: nothing to report
  if (!websocket::is_upgrade(request_)) {
    Refuse(http::status::bad_request);
    return;
  }
  std::optional<std::string> origin;
  if (const auto found = request_.find(http::field::origin); found != request_.end())
    origin = std::string(found->value());
  if (!handlers_.validate(weak_from_this(), origin)) {
    Refuse(http::status::forbidden);
    return;
  }
  // The TCP stream's own deadline has to go before the WebSocket timeouts take over, or it would
  // still cut the connection 30 seconds after Start.
  beast::get_lowest_layer(ws_).expires_never();
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = kHandshakeTimeout;
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  ws_.set_option(timeouts);
  // The connection bounds what it keeps of a message itself (see OnFrame).
  ws_.read_message_max(0);
  ws_.async_accept(request_, [self = shared_from_this()](beast::error_code acceptError) {
    if (acceptError) return;
    // Set before the open handler runs, because Send drops text while accepted_ is false.
    self->accepted_ = true;
    self->handlers_.open(self->weak_from_this());
    self->ReadFrame();
    if (self->closeWhenAccepted_) self->Close(self->closeWhenAccepted_->first, self->closeWhenAccepted_->second);
  });
}

void PluginConnection::Refuse(http::status status) {
  auto response = std::make_shared<http::response<http::empty_body>>(status, request_.version());
  response->keep_alive(false);
  response->prepare_payload();
  http::async_write(beast::get_lowest_layer(ws_), *response,
                    [self = shared_from_this(), response](beast::error_code, std::size_t) {
                      beast::error_code ignored;
                      beast::get_lowest_layer(self->ws_).socket().shutdown(boost::asio::socket_base::shutdown_both,
                                                                           ignored);
                      beast::get_lowest_layer(self->ws_).close();
                    });
}

void PluginConnection::ReadFrame() {
  // StopReading takes effect here: a read already under way still delivers its piece, and no new
  // one starts.
  if (!reading_) return;
  ws_.async_read_some(buffer_, kReadChunk,
                      [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnFrame(error); });
}

void PluginConnection::OnFrame(beast::error_code error) {
  if (error) {
    Ended();
    return;
  }
  if (!overLimit_) message_ += beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  // Pieces add up until the limit of 65536 bytes is passed. A message of 70000 bytes is handed on
  // once, as its first 65537 bytes; one of exactly 65536 goes on whole when it is done.
  if (!overLimit_ && message_.size() > kReadLimit) {
    // Handed on cut just past the limit, for the host to refuse; the rest is dropped unread.
    overLimit_ = true;
    message_.resize(kReadLimit + 1);
    handlers_.message(weak_from_this(), message_);
    message_.clear();
  }
  if (ws_.is_message_done()) {
    if (!overLimit_) handlers_.message(weak_from_this(), message_);
    message_.clear();
    overLimit_ = false;
  }
  ReadFrame();
}

void PluginConnection::Send(std::string text) {
  if (!accepted_ || closing_ || ended_) return;
  outgoing_.push_back(std::move(text));
  // A queue of one means no write was running, so this call starts it; otherwise the completion
  // handler takes the next text. The stream allows only one write at a time.
  if (outgoing_.size() == 1) WriteNext();
}

void PluginConnection::WriteNext() {
  ws_.text(true);
  // The front stays queued until its write completes: the write reads it all along.
  ws_.async_write(boost::asio::buffer(outgoing_.front()),
                  [self = shared_from_this()](beast::error_code error, std::size_t) {
                    self->outgoing_.pop_front();
                    if (error || self->ended_) {
                      self->outgoing_.clear();
                      return;
                    }
                    if (!self->outgoing_.empty()) self->WriteNext();
                  });
}

void PluginConnection::StopReading() { reading_ = false; }

void PluginConnection::Close(websocket::close_code code, const std::string& reason) {
  if (!accepted_) {
    if (!closeWhenAccepted_) closeWhenAccepted_.emplace(code, reason);
    return;
  }
  if (closing_ || ended_) return;
  closing_ = true;
  // A pending read ends with the close too; whichever comes first ends the connection.
  ws_.async_close(websocket::close_reason(code, reason),
                  [self = shared_from_this()](beast::error_code) { self->Ended(); });
}

void PluginConnection::Ended() {
  // A failed read and a finished close can both arrive here; ended_ lets the close handler run
  // once.
  if (ended_ || !accepted_) return;
  ended_ = true;
  // Frames not yet started go; one being written stays until its write completes.
  if (outgoing_.size() > 1) outgoing_.erase(outgoing_.begin() + 1, outgoing_.end());
  beast::get_lowest_layer(ws_).close();
  handlers_.close(weak_from_this());
}

// Does not call the close handler itself: on an accepted connection a pending read fails and
// reaches Ended, which does.
void PluginConnection::Abort() {
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().shutdown(boost::asio::socket_base::shutdown_both, ignored);
  beast::get_lowest_layer(ws_).close();
}

bool PluginConnection::Endpoints(boost::asio::ip::tcp::endpoint& local, boost::asio::ip::tcp::endpoint& remote) const {
  boost::system::error_code error;
  const auto& socket = boost::beast::get_lowest_layer(ws_).socket();
  // The error_code overloads report a closed socket without throwing; remote is left untouched
  // when the local address cannot be had.
  local = socket.local_endpoint(error);
  if (!error) remote = socket.remote_endpoint(error);
  return !error;
}
