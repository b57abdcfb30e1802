// Any packet on a device's socket as the host serves it (a touch mouse's driver, opened by
// this connection): the host answers a call with one well-formed reply, drops anything
// else, never loses what it owes the agent and never stops serving.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver_LegacyTouchMouseB.h"
#include "CorvBrivelDriver/testing/DriverFixture.h"
#include "CorvBrivelDriver/host/DriverHostMessages.h"
#include "CorvBrivelDriver/host/DriverSocket.h"
#include "CorvBrivelDriver/host/HostLog.h"
#include "CorvBrivelDriver/host/testing/SeqpacketClient.h"

namespace {

struct Served {
  Served() : seat(0), peers(seat, {}), driver(fx.ports()) {
    driver.Start(0xB00D);
    folder = (std::filesystem::temp_directory_path() / "corv-driverhost-fuzz-XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    socket = driverhost::DriverSocket::listen(fx.loop, folder + "/fuzz.sock", driver, peers, log, nullptr);
    if (!socket) std::abort();
    connect();
  }
  void connect() {
    if (client >= 0) ::close(client);
    client = driverhost::testing::connectSeqpacket(folder + "/fuzz.sock");
    if (client < 0) std::abort();
    fx.loop.runUntilIdle();
    const auto open = driverhost::encode(driverhost::Call{1, 1, {1}, {}});
    ::send(client, open->data(), open->size(), 0);
    do {
      fx.loop.runUntilIdle();
      drain();
    } while (socket->waitingMessages() > 0);
  }
  // Every message the host sent since, each checked.
  size_t drain() const {
    uint8_t buffer[driverhost::kMaxMessageSize + 1];
    size_t replies = 0;
    for (ssize_t n; (n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
      const auto message = driverhost::decode(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
      if (!message) std::abort();
      if (std::holds_alternative<driverhost::Reply>(*message)) ++replies;
    }
    return replies;
  }

  corvdrv::testing::PortsFixture fx;
  driverhost::FixedSeatOwner seat;
  driverhost::PeerPolicy peers;
  driverhost::HostLog log;
  corvdrv::CorvaneQBBTHIDDriver_LegacyTouchMouseB driver;
  std::string folder;
  std::unique_ptr<driverhost::DriverSocket> socket;
  int client = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Served served;
  if (size == 0) return 0;  // an empty packet would read as the connection's end
  const auto message = driverhost::decode(std::span<const uint8_t>(data, size));
  ::send(served.client, data, size, 0);
  // What the agent's socket cannot hold at once follows as the agent reads.
  size_t replies = 0;
  do {
    served.fx.loop.runUntilIdle();
    replies += served.drain();
  } while (served.socket->waitingMessages() > 0);
  const bool call = message && std::holds_alternative<driverhost::Call>(*message);
  if (replies != (call ? 1u : 0u)) std::abort();
  if (served.socket->connections() != 1) std::abort();
  return 0;
}
