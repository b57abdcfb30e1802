#pragma once
// Computers' clipboards in one process, each with its own session manager and in-memory
// clipboard on one manual loop, and the network between them as the tunnels carry the
// packets (each seen on its way, and changed or swallowed where a test asks).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CrossPlatform/travex/src/GlobalPacketEnvelope.h"
#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Mac/Daemon/clipboard/TravexPasteboardSessionManager.h"
#include "Mac/Daemon/clipboard/tests/TemporaryFolder.h"
#include "Platform/clipboard/MemoryClipboard.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace tp::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Packet {
  std::string from, to;
  std::string json;
  std::optional<std::string> binary;
  std::string kind() const { return TPMessage::messageWithJsonData(json)->kind(); }
};

class Network;

// One computer: its clipboard, notices and session manager.
struct Computer {
  // `pasteLocation`: where its file manager reports pastes of files; nullptr: none.
  // `pasteReceived`: where it reports received pastes; empty: nowhere.
  // `adjust`: changes the services before the manager is made; empty: none.
  Computer(Network& network, std::string id, runloop::RunLoop& loop, const fs::path& staging,
           TPPasteLocation* pasteLocation = nullptr, TravexPasteboardServices::PasteReceived pasteReceived = {},
           const std::function<void(TravexPasteboardServices&)>& adjust = {});
  std::string id;
  std::shared_ptr<clipboard::MemoryClipboard> board = std::make_shared<clipboard::MemoryClipboard>();
  desktop::RecordingNotifications notices;
  std::unique_ptr<TravexPasteboardSessionManager> manager;
};

// Carries packets between the computers' managers on the loop, as the tunnels do.
class Network {
 public:
  explicit Network(runloop::RunLoop& loop) : loop_(loop) {}
  void join(Computer& computer) { computers_[computer.id] = &computer; }
  bool send(const std::string& from, const std::string& to, const std::vector<std::uint8_t>& bytes) {
    auto envelope = corvane::travex::GlobalPacketEnvelope::Parse(bytes);
    EXPECT_TRUE(envelope);
    Packet packet{from, to, envelope->json, std::nullopt};
    if (!envelope->binary.empty()) packet.binary = std::string(envelope->binary.begin(), envelope->binary.end());
    if (unreachable.count(to) || !computers_.count(to)) return false;
    sent.push_back(packet);
    if (change && !change(packet)) return true;  // swallowed on the way
    deliver(packet);
    return true;
  }
  void deliver(const Packet& packet) {
    Computer* to = computers_.at(packet.to);
    loop_.perform([to, packet] { to->manager->handleClipboardMessage(packet.json, packet.binary, packet.from); });
  }
  std::vector<Packet> sentOfKind(const std::string& kind) const {
    std::vector<Packet> found;
    for (const Packet& p : sent)
      if (p.kind() == kind) found.push_back(p);
    return found;
  }

  std::vector<Packet> sent;
  std::set<std::string> unreachable;
  // Sees each packet on its way; false swallows it. It may change the packet.
  std::function<bool(Packet&)> change;

 private:
  runloop::RunLoop& loop_;
  std::map<std::string, Computer*> computers_;
};

inline Computer::Computer(Network& network, std::string name, runloop::RunLoop& loop, const fs::path& staging,
                          TPPasteLocation* pasteLocation, TravexPasteboardServices::PasteReceived pasteReceived,
                          const std::function<void(TravexPasteboardServices&)>& adjust)
    : id(std::move(name)) {
  TravexPasteboardSessionManager::Services services;
  services.clipboard = board;
  services.loop = &loop;
  services.notifications = &notices;
  services.stagingBase = (staging / id).string();
  services.pasteLocation = pasteLocation;
  services.pasteReceived = std::move(pasteReceived);
  services.sendPacket = [&network, from = id](const std::string& to, std::vector<std::uint8_t> bytes) {
    return network.send(from, to, bytes);
  };
  if (adjust) adjust(services);
  manager = std::make_unique<TravexPasteboardSessionManager>(std::move(services));
  manager->setHostId(id);
  manager->setHostName("Computer " + id);
  network.join(*this);
}

// A hint of A's with one plain-text item.
inline std::string textHint(const std::string& pasteboardId) {
  const Json types = Json::array({Json{{"mime_type", "text/plain"}}});
  return TPUtils::jsonFromDictionary(Json{{"message_type", "pasteboard_hint"},
                                          {"pasteboard_id", pasteboardId},
                                          {"items", Json::array({Json{{"item_index", 0}, {"types", types}}})},
                                          {"source_host_id", "host-a"},
                                          {"source_host_name", "Computer host-a"}});
}

inline std::string picture(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
  return bytes;
}

class TwoComputers : public TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    a = std::make_unique<Computer>(network, "host-a", loop, dir);
    b = std::make_unique<Computer>(network, "host-b", loop, dir);
  }
  void TearDown() override {
    b.reset();
    a.reset();
    TemporaryFolderTest::TearDown();
  }

  // A copies, the tick sees it, the pointer moves to B.
  void copyOnAAndMoveToB(clipboard::Contents contents) {
    a->board->copy(std::move(contents));
    loop.advance(100ms);
    ASSERT_TRUE(a->manager->currentlyOwnsPasteboard());
    a->manager->sendClipboardHint("host-b");
    loop.runUntilIdle();
    ASSERT_TRUE(b->board->offering());
  }

  // Runs the loop until nothing is left, the copies that the computers' job queues freeze
  // included (their results come back to the loop).
  void settle(std::initializer_list<Computer*> others = {}) {
    std::vector<Computer*> computers{a.get(), b.get()};
    computers.insert(computers.end(), others.begin(), others.end());
    for (;;) {
      for (Computer* computer : computers) computer->manager->source().waitForJobs();
      if (loop.runUntilIdle() == 0) return;
    }
  }

  struct Pasted {
    bool answered = false;
    std::optional<std::string> data;
  };
  std::shared_ptr<Pasted> paste(Computer& on, const std::string& target) {
    auto pasted = std::make_shared<Pasted>();
    on.board->paste(target, [pasted](std::optional<std::string> data) {
      pasted->answered = true;
      pasted->data = std::move(data);
    });
    return pasted;
  }

  runloop::ManualRunLoop loop;
  Network network{loop};
  std::unique_ptr<Computer> a, b;
};

}  // namespace tp::testing
