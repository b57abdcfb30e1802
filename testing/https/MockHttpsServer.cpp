/*
 * Runs a scripted HTTPS server on the loopback address, with blocking calls and plain threads. One
 * thread accepts connections and gives each a thread of its own, which reads requests in turn,
 * records them and writes back what the script for their path says. Scripts, records, open sockets
 * and the stop flag belong to MockHttpsServer and are shared under its one mutex; its condition
 * variable announces new requests, releases and the end. The destructor unblocks every thread by
 * shutting the sockets down, then joins them.
 */
#include "testing/https/MockHttpsServer.h"

#include <strings.h>
#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <algorithm>
#include <chrono>
#include <thread>

namespace corv::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

// 64 MiB (67,108,864 bytes), set in place of Beast's smaller default for requests. A larger body
// makes the read fail, which closes the connection without recording the request.
constexpr std::uint64_t kBodyLimit = 64ull << 20;

// Compares names without regard to case and gives the first match, or nullptr when there is none.
// The pointer leads into this request's own headers, so it lasts no longer than they do.
const std::string* RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0) return &value;
  }
  return nullptr;
}

// The network side, kept apart so that the Boost types stay in this source file. All its socket
// operations are synchronous: the io_context is needed to construct the sockets but is not run.
class MockHttpsServer::Impl {
 public:
  Impl(MockHttpsServer& server, const KeyAndCertificate& identity)
      : server_(server), tls_(asio::ssl::context::tls_server), acceptor_(io_) {
    tls_.use_certificate_chain(asio::buffer(identity.certificatePem));
    tls_.use_private_key(asio::buffer(identity.keyPem), asio::ssl::context::pem);
    // Port 0 lets the kernel pick a free port, so servers of parallel tests don't collide; port()
    // reads the choice back after the bind.
    const tcp::endpoint loopback(asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(loopback.protocol());
    acceptor_.bind(loopback);
    acceptor_.listen();
  }

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  int listeningSocket() { return acceptor_.native_handle(); }

  void acceptLoop() {
    for (;;) {
      tcp::socket socket(io_);
      beast::error_code error;
      acceptor_.accept(socket, error);
      // The stop flag is checked and the connection registered under one lock. The destructor
      // therefore either finds this socket in openSockets_ and shuts it down, or has set the flag
      // already and the socket is dropped here with no thread started.
      std::lock_guard lock(server_.mutex_);
      if (server_.stopping_) return;
      if (error) continue;
      socket.set_option(tcp::no_delay(true), error);  // replies written in parts go out at once
      ++server_.connections_;
      server_.openSockets_.push_back(socket.native_handle());
      server_.connectionThreads_.emplace_back(
          [this, s = std::make_shared<tcp::socket>(std::move(socket))]() mutable { serve(std::move(*s)); });
    }
  }

 private:
  void serve(tcp::socket socket) {
    // Noted now because the socket is moved into the stream below, while the number is still
    // needed to take it off the list at the end.
    const int fd = socket.native_handle();
    {
      beast::ssl_stream<tcp::socket> stream(std::move(socket), tls_);
      beast::error_code error;
      stream.handshake(asio::ssl::stream_base::server, error);
      beast::flat_buffer buffer;
      while (!error) {
        bhttp::request_parser<bhttp::string_body> parser;
        parser.body_limit(kBodyLimit);
        bhttp::read(stream, buffer, parser, error);
        if (error) break;
        const bhttp::request<bhttp::string_body>& request = parser.get();
        RecordedRequest recorded = record(request);
        // May block for as long as the reply is held, which delays this connection alone.
        const ScriptedReply scripted = server_.replyFor(recorded);
        if (scripted.dropConnection) break;
        bhttp::response<bhttp::string_body> response(static_cast<bhttp::status>(scripted.status), 11);
        for (const auto& [name, value] : scripted.headers) response.insert(name, value);
        response.keep_alive(request.keep_alive());
        if (request.method() == bhttp::verb::head) {
          // A HEAD reply is the header alone; its length is the scripted header's, else the body's.
          if (response.find(bhttp::field::content_length) == response.end())
            response.content_length(scripted.body.size());
        } else {
          response.body() = scripted.body;
          response.prepare_payload();
          // Both cases need the body written by hand: a pace, or a break before its end.
          // prepare_payload has already announced the full length, so a client can tell that a
          // broken body is cut short.
          if (scripted.bytesPerSecond > 0 || scripted.dropAfterBytes < scripted.body.size()) {
            if (!writePaced(stream, response, scripted, error)) break;
            if (!request.keep_alive()) break;
            continue;
          }
        }
        bhttp::write(stream, response, error);
        if (!request.keep_alive()) break;
      }
      // The lock is declared after the stream and so is released before the stream closes the
      // socket. The number thus leaves the list while it is still this connection's; were it
      // closed first, the kernel could reuse it and the destructor would shut down a stranger's
      // descriptor.
      std::lock_guard lock(server_.mutex_);
      std::erase(server_.openSockets_, fd);
    }
  }

  // The header, then the body in pieces at the scripted pace, up to the scripted break;
  // false when the connection is to close (broken on purpose, failed or the server ends).
  template <class Stream>
  bool writePaced(Stream& stream, bhttp::response<bhttp::string_body>& response, const ScriptedReply& scripted,
                  beast::error_code& error) {
    bhttp::response_serializer<bhttp::string_body> serializer(response);
    bhttp::write_header(stream, serializer, error);
    if (error) return false;
    const std::string& body = scripted.body;
    const std::size_t end = std::min(body.size(), scripted.dropAfterBytes);
    // A tenth of a second's worth per piece: at 5000 bytes per second, 500 bytes every 100 ms. The
    // minimum of one byte keeps the loop moving, so paces under 10 come out as 10 bytes per
    // second. Without a pace everything up to the break goes in one piece.
    const std::size_t piece = scripted.bytesPerSecond > 0 ? std::max<std::size_t>(scripted.bytesPerSecond / 10, 1)
                                                          : std::max<std::size_t>(end, 1);
    auto next = std::chrono::steady_clock::now();
    for (std::size_t sent = 0; sent < end;) {
      {
        // Checked before each piece so that a slow body does not hold up the destructor's join.
        std::lock_guard lock(server_.mutex_);
        if (server_.stopping_) return false;
      }
      const std::size_t length = std::min(piece, end - sent);
      asio::write(stream, asio::buffer(body.data() + sent, length), error);
      if (error) return false;
      sent += length;
      if (scripted.bytesPerSecond > 0) {
        // Counts from the previous due time, not from now, so time spent writing does not add up
        // to a slower pace.
        next += std::chrono::milliseconds(100);
        std::this_thread::sleep_until(next);
      }
    }
    // With a body of 100 bytes and a break after 40, end is 40 and the result is false: the caller
    // closes the connection.
    return end == body.size();
  }

  static RecordedRequest record(const bhttp::request<bhttp::string_body>& request) {
    RecordedRequest recorded;
    recorded.method = std::string(request.method_string());
    const std::string_view target(request.target().data(), request.target().size());
    // The first question mark divides the target: "/a?x=1" gives path "/a" and query "x=1".
    // Without one, substr takes the whole target as the path and the query stays empty.
    const size_t question = target.find('?');
    recorded.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) recorded.query = std::string(target.substr(question + 1));
    for (const auto& field : request) {
      recorded.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    recorded.body = request.body();
    return recorded;
  }

  MockHttpsServer& server_;
  asio::io_context io_;
  asio::ssl::context tls_;
  tcp::acceptor acceptor_;
};

// The acceptor listens before the thread starts, so a client may connect as soon as the
// constructor returns.
MockHttpsServer::MockHttpsServer(const KeyAndCertificate& identity)
    : impl_(std::make_unique<Impl>(*this, identity)), port_(impl_->port()) {
  acceptThread_ = std::thread([this] { impl_->acceptLoop(); });
}

MockHttpsServer::~MockHttpsServer() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Wakes the blocked accept and every connection waiting for a request or a release.
    ::shutdown(impl_->listeningSocket(), SHUT_RDWR);
    for (const int fd : openSockets_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  // The accept thread is joined first because it adds to connectionThreads_; after that the list
  // is final. The connection threads are joined without the lock, which each of them takes on its
  // way out.
  acceptThread_.join();
  {
    std::lock_guard lock(mutex_);
    threads.swap(connectionThreads_);
  }
  for (std::thread& thread : threads) thread.join();
}

std::string MockHttpsServer::url() const { return "https://127.0.0.1:" + std::to_string(port_); }

// Replies to a path queue up and are used in order, the last one repeating. Once that last one has
// been served, a new reply replaces it instead of queueing behind it. A handler set for the path
// is dropped.
void MockHttpsServer::reply(const std::string& path, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  Script& script = scripts_[path];
  script.handler = nullptr;
  if (script.lastUsed) {
    script.replies.clear();
    script.lastUsed = false;
  }
  script.replies.push_back(std::move(reply));
}

void MockHttpsServer::handle(const std::string& path, std::function<ScriptedReply(const RecordedRequest&)> handler) {
  std::lock_guard lock(mutex_);
  Script& script = scripts_[path];
  script.replies.clear();
  script.handler = std::move(handler);
}

std::vector<RecordedRequest> MockHttpsServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t MockHttpsServer::connectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

// Counts all requests since the server started, including those still held, as they are recorded
// before they are answered. True at once if enough have come, false when the limit passes first.
bool MockHttpsServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

void MockHttpsServer::releaseHeld() {
  {
    std::lock_guard lock(mutex_);
    ++releaseGeneration_;
  }
  changed_.notify_all();
}

// Records the request, then picks its answer: the path's handler, else its next scripted reply,
// else a 404. The query plays no part in the lookup.
ScriptedReply MockHttpsServer::replyFor(const RecordedRequest& request) {
  std::unique_lock lock(mutex_);
  requests_.push_back(request);
  changed_.notify_all();
  ScriptedReply reply{404, "not found", {}, false};
  std::function<ScriptedReply(const RecordedRequest&)> handler;
  if (auto found = scripts_.find(request.path); found != scripts_.end()) {
    Script& script = found->second;
    if (script.handler) {
      handler = script.handler;
    } else if (!script.replies.empty()) {
      reply = script.replies.front();
      if (script.replies.size() > 1) {
        script.replies.pop_front();
      } else {
        script.lastUsed = true;
      }
    }
  }
  if (handler) {
    // The handler runs on a copy and without the lock, so it may call the server's own methods,
    // such as requests(), which take the mutex.
    lock.unlock();
    reply = handler(request);
    lock.lock();
  }
  if (reply.hold) {
    // A held reply waits for a release later than its own arrival: one that starts at generation 3
    // goes on when the count reaches 4, and an earlier release does not let it through.
    const std::uint64_t generation = releaseGeneration_;
    changed_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
  }
  return reply;
}

}  // namespace corv::testing
