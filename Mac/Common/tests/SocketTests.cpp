#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <thread>

#include "Mac/Common/Network/Socket.h"
#include "testing/Patience.h"

namespace {

using corv::Bytes;
using corv::Socket;
using corv::SocketException;

std::string exceptionName(const std::function<void()>& action) {
  try {
    action();
  } catch (const SocketException& e) {
    return e.name();
  }
  return "";
}

struct Pair {
  std::unique_ptr<Socket> listener, client, server;
};

Pair connectedPair() {
  Pair pair;
  pair.listener = Socket::socket();
  pair.listener->listenOnPort(0);
  pair.client = Socket::socket();
  pair.client->connectToHostNamePort("127.0.0.1", pair.listener->localPort());
  pair.server = pair.listener->acceptConnectionAndKeepListening();
  return pair;
}

TEST(StreamSocket, DataBothWays) {
  auto pair = connectedPair();
  pair.client->writeString("hello");
  Bytes received;
  while (received.size() < 5) pair.server->readData(&received);
  EXPECT_EQ(std::string(received.begin(), received.end()), "hello");
  pair.server->writeData(Bytes{1, 2, 3});
  Bytes back;
  while (back.size() < 3) pair.client->readData(&back);
  EXPECT_EQ(back, (Bytes{1, 2, 3}));
  EXPECT_EQ(pair.client->remoteHostName(), "127.0.0.1");
  EXPECT_EQ(pair.server->remoteHostName(), "127.0.0.1");
}

TEST(StreamSocket, PeerCloseReadsZeroAndClosesTheObject) {
  auto pair = connectedPair();
  pair.client->close();
  Bytes data;
  EXPECT_EQ(pair.server->readData(&data), 0u);
  EXPECT_FALSE(pair.server->isConnected());
  EXPECT_EQ(pair.server->socketfd(), -1);
  EXPECT_EQ(exceptionName([&] { pair.server->readData(&data); }), "Socket: Bad socket descriptor");
}

TEST(StreamSocket, EmptyStringSendsNothingEvenWhenClosed) {
  auto socket = Socket::socket();
  socket->close();
  EXPECT_NO_THROW(socket->writeString(""));
  EXPECT_EQ(exceptionName([&] { socket->writeString("x"); }), "Socket: Bad socket descriptor");
}

TEST(StreamSocket, KeepListeningAcceptsTwoConnections) {
  auto listener = Socket::socket();
  listener->listenOnPort(0);
  auto a = Socket::socket(), b = Socket::socket();
  a->connectToHostNamePort("127.0.0.1", listener->localPort());
  b->connectToHostNamePort("127.0.0.1", listener->localPort());
  auto first = listener->acceptConnectionAndKeepListening();
  auto second = listener->acceptConnectionAndKeepListening();
  EXPECT_TRUE(first->isConnected());
  EXPECT_TRUE(second->isConnected());
  EXPECT_TRUE(listener->isListening());
  EXPECT_NE(first->remotePort(), second->remotePort());
}

TEST(StreamSocket, AcceptedPeerPortIsAnOrdinaryNumber) {
  auto listener = Socket::socket();
  listener->listenOnPort(0);
  auto client = Socket::socket();
  // A port above 32767 shows that the port is not read as a signed or swapped number.
  std::uint16_t wanted = 0;
  for (std::uint16_t port = 50000; port < 50100 && !wanted; ++port) {
    try {
      client->bindToPort(INADDR_LOOPBACK, port);
      wanted = port;
    } catch (const SocketException&) {
    }
  }
  ASSERT_NE(wanted, 0);
  client->connectToHostNamePort("127.0.0.1", listener->localPort());
  listener->acceptConnection();
  EXPECT_FALSE(listener->isListening());
  EXPECT_TRUE(listener->isConnected());
  EXPECT_EQ(listener->remotePort(), wanted);
}

TEST(StreamSocket, NonBlockingReadWithNothingWaitingReadsZero) {
  auto pair = connectedPair();
  pair.server->setBlocking(false);
  Bytes data;
  EXPECT_EQ(pair.server->readData(&data), 0u);
  EXPECT_TRUE(pair.server->isConnected());
  EXPECT_FALSE(pair.server->isReadable());
  EXPECT_TRUE(pair.server->isWritable());
  pair.client->writeString("x");
  EXPECT_TRUE(corv::testing::pollUntil([&] { return pair.server->isReadable(); }, "the client's byte to be readable",
                                       nullptr, std::chrono::milliseconds(1)));
}

TEST(StreamSocket, MisuseRaisesNamedExceptions) {
  auto socket = Socket::socket();
  Bytes data;
  EXPECT_EQ(exceptionName([&] { socket->readData(&data); }), "Socket: Not connected");
  EXPECT_EQ(exceptionName([&] { socket->acceptConnection(); }), "Socket: Not listening");
  EXPECT_EQ(exceptionName([&] { socket->isReadable(); }), "Socket: Not connected");
  auto pair = connectedPair();
  EXPECT_EQ(exceptionName([&] { pair.server->readData(nullptr); }), "Socket: Invalid buffer");
  EXPECT_EQ(exceptionName([&] { pair.client->connectToHostNamePort("127.0.0.1", 1); }), "Socket: Already connected");
  EXPECT_EQ(exceptionName([&] { Socket::socket()->connectToHostNamePort("host.invalid.", 80); }),
            "Socket: Host not found");
  auto closedPort = Socket::socket();
  closedPort->listenOnPort(0);
  std::uint16_t port = closedPort->localPort();
  closedPort->close();
  try {
    Socket::socket()->connectToHostNamePort("127.0.0.1", port);
    FAIL() << "connected to a closed port";
  } catch (const SocketException& e) {
    EXPECT_EQ(e.name(), "Socket: Connect failed");
    EXPECT_EQ(e.reason().rfind("Socket: Connect failed: ", 0), 0u);
  }
}

TEST(StreamSocket, ReadBufferSizeBoundsOneRead) {
  auto pair = connectedPair();
  EXPECT_EQ(pair.server->readBufferSize(), 4096u);
  pair.server->setReadBufferSize(2);
  pair.client->writeString("abcdef");
  Bytes data;
  EXPECT_EQ(pair.server->readData(&data), 2u);
  EXPECT_EQ(data, (Bytes{'a', 'b'}));
}

TEST(StreamSocket, DottedAddress) {
  in_addr address{};
  inet_pton(AF_INET, "10.1.2.3", &address);
  EXPECT_EQ(corv::AbstractSocket::dottedIPFromAddress(address), "10.1.2.3");
}

}  // namespace
