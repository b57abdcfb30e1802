#pragma once
// The stream under a plug-in's WebSocket connection: it passes every byte through and marks
// each incoming text frame as a binary one, so the WebSocket layer hands on a text
// message's bytes as they came, without judging them as UTF-8 (plug-ins may send any
// bytes; a bad message is the host's to log, the connection stays). Nothing else of a
// frame changes, and nothing that leaves.

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <cstddef>
#include <cstdint>
#include <utility>

// Follows the frames of the incoming byte stream and rewrites the text opcode in each
// frame's first byte.
class IncomingFrameScanner {
 public:
  void Scan(unsigned char* data, std::size_t size);

 private:
  std::uint64_t payloadLeft_ = 0;
  unsigned char header_[14] = {};
  std::size_t headerHave_ = 0;
  std::size_t headerNeed_ = 2;
};

template <class NextLayer>
class TextFramesAsBinary {
 public:
  using executor_type = typename NextLayer::executor_type;

  template <class... Args>
  explicit TextFramesAsBinary(Args&&... args) : next_(std::forward<Args>(args)...) {}

  executor_type get_executor() noexcept { return next_.get_executor(); }
  NextLayer& next_layer() noexcept { return next_; }
  const NextLayer& next_layer() const noexcept { return next_; }

  template <class MutableBuffers, class ReadHandler>
  auto async_read_some(const MutableBuffers& buffers, ReadHandler&& handler) {
    return boost::asio::async_initiate<ReadHandler, void(boost::beast::error_code, std::size_t)>(
        [this](auto&& done, const MutableBuffers& into) {
          next_.async_read_some(into, [this, into, done = std::move(done)](boost::beast::error_code error,
                                                                             std::size_t transferred) mutable {
            std::size_t left = transferred;
            for (auto it = boost::asio::buffer_sequence_begin(into);
                 left > 0 && it != boost::asio::buffer_sequence_end(into); ++it) {
              const boost::asio::mutable_buffer piece = *it;
              const std::size_t used = std::min(left, piece.size());
              scanner_.Scan(static_cast<unsigned char*>(piece.data()), used);
              left -= used;
            }
            std::move(done)(error, transferred);
          });
        },
        handler, buffers);
  }

  template <class ConstBuffers, class WriteHandler>
  auto async_write_some(const ConstBuffers& buffers, WriteHandler&& handler) {
    return next_.async_write_some(buffers, std::forward<WriteHandler>(handler));
  }

 private:
  NextLayer next_;
  IncomingFrameScanner scanner_;
};

// The closing of the connection is the next layer's.
template <class NextLayer>
void teardown(boost::beast::role_type role, TextFramesAsBinary<NextLayer>& stream, boost::beast::error_code& error) {
  using boost::beast::websocket::teardown;
  teardown(role, stream.next_layer(), error);
}

template <class NextLayer, class TeardownHandler>
void async_teardown(boost::beast::role_type role, TextFramesAsBinary<NextLayer>& stream, TeardownHandler&& handler) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, stream.next_layer(), std::forward<TeardownHandler>(handler));
}
