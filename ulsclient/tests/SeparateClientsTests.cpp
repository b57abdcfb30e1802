// Two clients in one process, each over parts of its own: what one reads, queues, loads,
// pauses or draws stays its own, and each part works with the parts it was made with.

#include "ulsclient/EventRecords.h"
#include "ulsclient/tests/ClientTestSupport.h"

namespace uls {
namespace {

using json = nlohmann::json;

class SeparateClientsTest : public testing::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    other_ = std::make_unique<testing::MadeParts>(settings_, library_);
    other_->seams.now = [this] { return now_; };
    other_->state.eventsFilePath = eventsPath().string();
  }
  void TearDown() override {
    other_.reset();
    ClientTest::TearDown();
  }
  void storeClientId(const std::string& id) { writeText(registryPath(), json{{"ClientId", id}}.dump()); }

  // A second client beside the fixture's, over the same data folder.
  std::unique_ptr<testing::MadeParts> other_;
};

TEST_F(SeparateClientsTest, EachRegistryKeepsWhatItReadAndItsOwnPause) {
  storeClientId("made-up-client-1");
  EXPECT_EQ(registry().clientid(), "made-up-client-1");
  // Another client's registry reads the file anew; the first keeps the id it read.
  storeClientId("made-up-client-2");
  EXPECT_EQ(other_->registry->clientid(), "made-up-client-2");
  EXPECT_EQ(registry().clientid(), "made-up-client-1");

  // A pause this client holds open is not the other's to close.
  registry().Pause();
  EXPECT_EQ(json::parse(readText(registryPath()))["PauseCount"], "1");
  EXPECT_TRUE(other_->registry->Unpause());
  EXPECT_EQ(json::parse(readText(registryPath()))["PauseCount"], "1");
  EXPECT_TRUE(registry().Unpause());
  EXPECT_EQ(json::parse(readText(registryPath()))["PauseCount"], "0");
}

TEST_F(SeparateClientsTest, EachLoadsIntoItsOwnTunablesAndQueuesIntoItsOwnQueue) {
  writeText(registryPath(), json{{"ClientId", "made-up-client"}, {"MaxLineBuf", "40"}}.dump());
  registry().LoadRegistryParameters();
  EXPECT_EQ(tunables().maxLineBuf, 40u);
  EXPECT_EQ(other_->tunables.maxLineBuf, 0u);  // not loaded yet

  other_->queue.addToQueue(R"({"n":1})");
  EXPECT_EQ(other_->queue.queuedRecords(), (std::vector<std::string>{R"({"n":1})"}));
  EXPECT_TRUE(queue().queuedRecords().empty());

  // A server reply the other client takes changes only its tunables.
  other_->registry->ResetRegistry(json{{"MaxLineBuf", "55"}}, "MaxLineBuf", &Tunables::maxLineBuf);
  EXPECT_EQ(other_->tunables.maxLineBuf, 55u);
  EXPECT_EQ(tunables().maxLineBuf, 40u);
}

TEST_F(SeparateClientsTest, TheQueueAsksForAWritePastTheMaxLineBufOfItsOwnTunables) {
  struct Case {
    std::uint64_t maxLineBuf;
    int records;
    int pending;
  };
  const Case cases[] = {{2, 2, 0}, {2, 3, 1}, {5, 5, 0}, {5, 6, 1}};
  for (const Case& c : cases) {
    Tunables tunables;
    tunables.maxLineBuf = c.maxLineBuf;
    EventQueue queue(tunables, seams(), other_->debug);
    for (int i = 0; i < c.records; ++i) queue.addToQueue("{\"n\":" + std::to_string(i) + "}");
    EXPECT_EQ(queue.pendingFlushLevel(), c.pending) << c.maxLineBuf << " " << c.records;
  }
}

TEST_F(SeparateClientsTest, TheRegistryStampsItsRecordsWithTheClockOfItsSeams) {
  other_->seams.now = [] { return WallClock::time_point(std::chrono::seconds(1'600'000'000)); };
  std::filesystem::remove(registryPath());
  other_->registry->clientid();  // a new installation: the registry queues its own records
  const auto queued = other_->queue.queuedRecords();
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(json::parse(queued.front())["timestamp"], "2020-09-13 12:26:40.000000");
  EXPECT_EQ(registry().utctime(), "2023-11-14 22:13:20.000000");
}

TEST_F(SeparateClientsTest, EachClientWritesToItsOwnDebugStream) {
  const std::filesystem::path mine = root_ / "mine.log", theirs = root_ / "theirs.log";
  ASSERT_TRUE(made_->debug.open(mine.string()));
  ASSERT_TRUE(other_->debug.open(theirs.string()));
  made_->debug.raw("made-up line of mine");
  other_->debug.raw("made-up line of theirs");
  // Closing the other's stream leaves this one open.
  other_->debug.close();
  EXPECT_TRUE(made_->debug.isOpen());
  made_->debug.raw("made-up second line of mine");
  made_->debug.close();
  EXPECT_EQ(readText(mine), "STARTUP DEBUG LOG\nmade-up line of mine\nmade-up second line of mine\n");
  EXPECT_EQ(readText(theirs), "STARTUP DEBUG LOG\nmade-up line of theirs\n");
}

TEST_F(SeparateClientsTest, EachMachineSeamsValueDrawsFromAGeneratorOfItsOwn) {
  Seams first = machineSeams(library_);
  Seams second = machineSeams(library_);
  first.seed(7);
  second.seed(7);
  std::vector<std::uint32_t> drawn;
  for (int i = 0; i < 3; ++i) drawn.push_back(first.random());
  // The second has drawn nothing yet: it starts where the first started.
  EXPECT_EQ(second.random(), drawn[0]);
  // Seeding one leaves the other where it is.
  second.seed(7);
  EXPECT_NE(first.random(), drawn[0]);
  EXPECT_EQ(second.random(), drawn[0]);
}

}  // namespace
}  // namespace uls
