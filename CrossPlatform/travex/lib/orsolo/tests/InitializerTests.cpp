// The layer's initializer on a host context on the in-memory bus: what it registers and
// starts, what its destructor takes down, and the locked memory it leaves.

#include <gtest/gtest.h>

#include <openssl/crypto.h>

#include <fstream>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/BroadcastDiscovery.h"
#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/Initializer.h"
#include "CrossPlatform/travex/lib/orsolo/src/NodeStoreDiscovery.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LogLines.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"

namespace corvane::orsolo {
namespace {

using testing::LogLines;
using testing::LoopbackHost;

// The process's locked memory in KiB (VmLck).
long LockedKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmLck:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

class InitializerTest : public ::testing::Test {
 protected:
  void SetUp() override { LayerLog::SetSink(log); }
  void TearDown() override { LayerLog::SetSink(nullptr); }

  std::shared_ptr<LogLines> log = std::make_shared<LogLines>();
  std::shared_ptr<net::MemoryDatagramBus> bus = std::make_shared<net::MemoryDatagramBus>();
  LoopbackHost host{"host-a", "127.0.0.2", bus};
};

TEST_F(InitializerTest, BringsTheLayerUpWithItsSettingsAndTakesItDown) {
  auto logger = std::make_shared<LogLines>();
  auto handler = std::make_shared<testing::Recorder>();
  long lockedBefore = LockedKiB();
  host.AddDevice(0);
  {
    Initializer layer(*host.context, 0, 0, "host-one", 512, Initializer::defaultDiscoveries.data(), handler,
                      {logger});
    host.context->GetDiscoveryMgr().Flush();
    GlobalInfo::Settings settings = host.context->GetGlobalInfo().Get();
    EXPECT_EQ(settings.hostId, "host-one");
    EXPECT_TRUE(settings.discoveries[0] && settings.discoveries[1]);
    EXPECT_TRUE(host.context->GetDiscoveryMgr().IsStarted());
    EXPECT_TRUE(host.context->GetBroadcastDiscovery().IsStarted());
    EXPECT_TRUE(host.context->GetNodeStoreDiscovery().IsStarted());
    // Port 0 asked for both: the system's choices reached the application's handler.
    EXPECT_TRUE(handler->HasPrefix("listening port "));
    EXPECT_TRUE(handler->HasPrefix("node store port "));
    EXPECT_EQ(logger->Count("Registered Broadcast discovery."), 1u);
    // Key material only is locked: no reservation of the size asked for.
    EXPECT_TRUE(CRYPTO_secure_malloc_initialized());
    ASSERT_GE(lockedBefore, 0);
    EXPECT_LE(LockedKiB() - lockedBefore, 128);
  }
  host.context->GetDiscoveryMgr().Flush();
  EXPECT_FALSE(host.context->GetDiscoveryMgr().IsStarted());
  EXPECT_FALSE(host.context->GetBroadcastDiscovery().IsStarted());
  std::vector<std::shared_ptr<Device>> devices;
  host.context->GetDeviceMgr().GetDevices(devices);
  EXPECT_TRUE(devices.empty());
}

TEST_F(InitializerTest, WithBothMethodsOffNothingRegistersUntilOneIsEnabled) {
  const bool off[2] = {false, false};
  Initializer layer(*host.context, 0, 0, "host-one", 512, off);
  host.context->GetDiscoveryMgr().Flush();
  EXPECT_EQ(host.context->GetDiscoveries().Get(0), nullptr);
  EXPECT_EQ(host.context->GetDiscoveries().Get(1), nullptr);
  EXPECT_EQ(log->Count("Broadcast discovery is disabled."), 1u);
  EXPECT_EQ(log->Count("NodeStore discovery is disabled."), 1u);
  EXPECT_TRUE(host.context->GetDiscoveryMgr().IsStarted());
  EXPECT_FALSE(host.context->GetBroadcastDiscovery().IsStarted());
  host.context->GetDiscoveryMgr().EnableDiscovery(1, true, 1, std::chrono::seconds(1));
  host.context->GetDiscoveryMgr().Flush();
  EXPECT_TRUE(host.context->GetGlobalInfo().Get().discoveries[1]);
  EXPECT_NE(host.context->GetDiscoveries().Get(1), nullptr);
  EXPECT_TRUE(host.context->GetNodeStoreDiscovery().IsStarted());
  EXPECT_EQ(host.context->GetDiscoveries().Get(0), nullptr);
}

}  // namespace
}  // namespace corvane::orsolo
