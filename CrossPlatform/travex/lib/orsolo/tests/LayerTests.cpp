#include <gtest/gtest.h>

#include <openssl/err.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/DecryptFilter.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/net/Adapters.h"
#include "Platform/net/MemoryDatagrams.h"
#include "Platform/net/SymmetricKey.h"

namespace corvane::orsolo {
namespace {

struct Line {
  LayerLog::Level level;
  std::string function;
  std::string text;
};

class RecordingSink : public LayerLog::Sink {
 public:
  void Write(LayerLog::Level level, const char*, const char* function, unsigned, const std::string& text) override {
    std::lock_guard lock(mutex);
    lines.push_back({level, function, text});
  }
  std::mutex mutex;
  std::vector<Line> lines;
};

class LayerLogTest : public ::testing::Test {
 protected:
  void SetUp() override { LayerLog::SetSink(sink); }
  void TearDown() override {
    LayerLog::SetSink(nullptr);
    LayerLog::SetLevel(LayerLog::kDebug);
  }
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

net::Exception DecryptFailure() {
  try {
    net::SymmetricKey::FromSecret({}).Decrypt(std::vector<uint8_t>(16, 0));
  } catch (const net::Exception& e) {
    return e;
  }
  return net::Exception(NET_HERE, -1, "decrypted");
}

TEST_F(LayerLogTest, WritesLinesUpToItsLevel) {
  ORSOLO_LOG(kDebug, "Sending packet to peer: %s @ channel: %u.\n", "host-b", 2u);
  LayerLog::SetLevel(LayerLog::kInfo);
  ORSOLO_LOG(kDebug, "not made");
  ORSOLO_LOG(kWarning, "Unrecognized tag '%s', skipping.\n", "x");
  ASSERT_EQ(sink->lines.size(), 2u);
  EXPECT_EQ(sink->lines[0].level, LayerLog::kDebug);
  EXPECT_EQ(sink->lines[0].text, "Sending packet to peer: host-b @ channel: 2.\n");
  EXPECT_EQ(sink->lines[0].function, "TestBody");
  EXPECT_EQ(sink->lines[1].level, LayerLog::kWarning);
}

TEST_F(LayerLogTest, LogsWhatItCatchesTheLayersWay) {
  net::Exception::AddFilter(std::make_shared<DecryptFilter>());
  const struct {
    const char* name;
    std::function<void()> raise;
    std::optional<std::string> line;  // start of the line, none when nothing is logged
  } cases[] = {
      {"layer error", [] { NET_THROW("Invalid tunnel state (%u, %u).", 2u, 4u); },
       "Error -1: Invalid tunnel state (2, 4)."},
      {"decrypt failure", [] { throw DecryptFailure(); }, std::nullopt},
      {"standard exception", [] { throw std::runtime_error("map::at"); }, "map::at\n"},
      {"anything else", [] { throw 7; }, "Caught unknown exception!\n"},
  };
  for (const auto& c : cases) {
    sink->lines.clear();
    try {
      c.raise();
    } catch (...) {
      ORSOLO_LOG_CAUGHT();
    }
    if (!c.line) {
      EXPECT_TRUE(sink->lines.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(sink->lines.size(), 1u) << c.name;
    EXPECT_EQ(sink->lines[0].level, LayerLog::kError);
    EXPECT_EQ(sink->lines[0].text.rfind(*c.line, 0), 0u) << c.name << ": " << sink->lines[0].text;
  }
}

TEST(DecryptFilterTest, KeepsOnlyDecryptionFailuresOutOfTheLog) {
  DecryptFilter filter;
  EXPECT_FALSE(filter.FilterException(DecryptFailure()));
  const struct {
    const char* name;
    int code;
    const char* message;
    bool reported;
  } cases[] = {
      {"envelope bad decrypt", static_cast<int>(ERR_PACK(ERR_LIB_EVP, 0, 100)), "x", false},
      {"provider bad decrypt", static_cast<int>(ERR_PACK(ERR_LIB_PROV, 0, 100)), "x", false},
      {"envelope, other reason", static_cast<int>(ERR_PACK(ERR_LIB_EVP, 0, 101)), "x", true},
      {"other library, same reason", static_cast<int>(ERR_PACK(ERR_LIB_RSA, 0, 100)), "x", true},
      {"layer error", -1, "Buffer failed signature verifacion.", true},
      {"system error", 22, "Invalid argument", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filter.FilterException(net::Exception(NET_HERE, c.code, c.message)), c.reported) << c.name;
  }
}

class RecordingHostHandler : public GlobalInfo::EventHandler {
 public:
  void HandleDiscoveryMgrPortChange(uint16_t port) override { discoveryPorts.push_back(port); }
  void HandleNodeStoreDiscoveryPortChange(uint16_t port) override { nodeStorePorts.push_back(port); }
  std::vector<uint16_t> discoveryPorts, nodeStorePorts;
};

// A host runs by the clock, on the adapters and with the datagrams it is handed (made for
// its I/O loop); it is not made without any of them.
TEST(HostContextTest, RunsByTheClockAdaptersAndDatagramsItIsHandedAndNeedsEach) {
  std::int64_t seconds = 1'700'000'123;
  auto adapters = std::make_shared<net::FakeAdapters>();
  auto bus = std::make_shared<net::MemoryDatagramBus>();
  auto datagrams = std::make_shared<net::MemoryDatagrams>(bus, net::SocketAddress::FromText("127.0.0.2", 0));
  runloop::RunLoop* madeFor = nullptr;
  const HostContext::DatagramsMaker handed = [&](runloop::RunLoop& ioLoop) {
    madeFor = &ioLoop;
    return datagrams;
  };
  {
    HostContext host([&seconds] { return seconds; }, adapters, handed);
    EXPECT_EQ(host.Now(), 1'700'000'123);
    seconds += 5;
    EXPECT_EQ(host.Now(), 1'700'000'128);
    EXPECT_EQ(&host.GetAdapters(), adapters.get());
    EXPECT_EQ(&host.GetDatagrams(), datagrams.get());
    EXPECT_EQ(madeFor, &host.GetIoLoop());
  }
  const HostContext::WallClock clock = [] { return std::int64_t{0}; };
  struct Case {
    const char* missing;
    HostContext::WallClock now;
    std::shared_ptr<net::Adapters> adapters;
    HostContext::DatagramsMaker datagrams;
  } cases[] = {
      {"clock", {}, adapters, handed},
      {"adapters", clock, nullptr, handed},
      {"datagrams", clock, adapters, {}},
      {"datagrams made", clock, adapters, [](runloop::RunLoop&) { return std::shared_ptr<net::Datagrams>(); }},
  };
  for (const Case& test : cases)
    EXPECT_THROW(HostContext(test.now, test.adapters, test.datagrams), std::invalid_argument) << "without " << test.missing;
}

TEST(GlobalInfoTest, StartsWithTheDefaultPortsAndAHandlerThatDoesNothing) {
  GlobalInfo info;
  GlobalInfo::Settings settings = info.Get();
  EXPECT_EQ(settings.discoveryMgrPort, 59866);
  EXPECT_EQ(settings.nodeStoreDiscoveryPort, 59868);
  EXPECT_EQ(settings.hostId, "");
  EXPECT_FALSE(settings.discoveries[GlobalInfo::kBroadcast]);
  EXPECT_FALSE(settings.discoveries[GlobalInfo::kNodeStore]);
  auto handler = info.GetEventHandler();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->HandleGetBufferLength("x"), 0u);
  EXPECT_EQ(handler->HandleGetBufferData("x", 0, 1), nullptr);
  info.SetNodeStoreDiscoveryPort(40000);  // told to nobody
  EXPECT_EQ(info.Get().nodeStoreDiscoveryPort, 40000);
}

TEST(GlobalInfoTest, PortSettersTellTheHandlerAndTheStartUpDoesNot) {
  GlobalInfo info;
  auto handler = std::make_shared<RecordingHostHandler>();
  info.SetEventHandler(handler);
  info.Set({1234, 5678, "host-a", {true, false}});
  info.SetDiscoveryMgrPort(45001);
  info.SetNodeStoreDiscoveryPort(45002);
  EXPECT_EQ(handler->discoveryPorts, std::vector<uint16_t>{45001});
  EXPECT_EQ(handler->nodeStorePorts, std::vector<uint16_t>{45002});
  EXPECT_EQ(info.GetHostId(), "host-a");
  EXPECT_TRUE(info.Get().discoveries[GlobalInfo::kBroadcast]);
  info.SetDiscoveryEnabled(GlobalInfo::kNodeStore, true);
  EXPECT_TRUE(info.Get().discoveries[GlobalInfo::kNodeStore]);
  info.SetEventHandler(nullptr);
  info.SetDiscoveryMgrPort(45003);
  EXPECT_EQ(handler->discoveryPorts.size(), 1u);
}

TEST(GlobalInfoTest, IsReadAndWrittenFromManyThreads) {
  GlobalInfo info;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (t % 2 == 0) {
          info.SetHostId("host-" + std::to_string(i));
          info.SetDiscoveryMgrPort(static_cast<uint16_t>(40000 + i));
        } else {
          GlobalInfo::Settings copy = info.Get();
          EXPECT_TRUE(copy.hostId.empty() || copy.hostId.rfind("host-", 0) == 0);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

}  // namespace
}  // namespace corvane::orsolo
