// A file copy served to a peer: host B serves files of an offered folder through its
// device, host A runs the transaction over their tunnel on loopback.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CrossPlatform/travex/lib/orsolo/src/CopyFileTransactionServer.h"
#include "CrossPlatform/travex/lib/orsolo/src/DevicePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/FilePackets.h"
#include "CrossPlatform/travex/lib/orsolo/src/TransactionMgr.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"

namespace corvane::orsolo::testing {
namespace {

// Offers a single folder, handed to the server as the path it was built with.
class Folder final : public OfferedPaths {
 public:
  explicit Folder(std::string path) : path_(std::move(path)) {}
  std::vector<std::string> GetOfferedPaths() const override { return {path_}; }

 private:
  std::string path_;
};

// The running side on A: what B's replies did, in order.
class Requester final : public Transaction {
 public:
  Requester(std::shared_ptr<Device> device, const net::Guid& id, Recorder& recorder)
      : Transaction(std::move(device), 1, id, 0), recorder_(recorder) {}
  // Each callback becomes a recorder event that the tests wait for by its text. An empty buffer
  // leaves nothing after the name, hence the trailing space in "global started ".
  void Started() override { recorder_.HandlePacket("started", net::Buffer()); }
  void Committed() override { recorder_.HandlePacket("committed", net::Buffer()); }
  void Aborted() override { recorder_.HandlePacket("aborted", net::Buffer()); }
  void Response(net::Buffer buffer) override {
    // The buffer carries a whole packet of its own, the counterpart of what Ask wraps. Its kind is
    // found by casting, and a kind other than these two leaves no event.
    auto packet = Packet::Get(buffer.Readable().data(), static_cast<uint32_t>(buffer.GetDataAvailableForReading()));
    if (auto* data = dynamic_cast<FileDataPacket*>(packet.get())) {
      auto bytes = data->data.Readable();
      recorder_.HandlePacket("data", net::Buffer::FromText(std::string(bytes.begin(), bytes.end())));
    } else if (auto* info = dynamic_cast<FileInfoPacketBody*>(packet.get())) {
      recorder_.HandlePacket("info", net::Buffer::FromText(info->entry.name));
    }
  }

 private:
  // Not owned: this is host A's recorder, which must outlive the transaction.
  Recorder& recorder_;
};

class CopyFileTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corv-copy-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directory(root_ / "offered");
    std::ofstream(root_ / "offered" / "notes.txt") << "shopping list";
    std::ofstream(root_ / "private.txt") << "not for peers";
    // The link's own path lies within the offered folder but its target does not, so a check of
    // the path text alone would let it through.
    std::filesystem::create_symlink(root_ / "private.txt", root_ / "offered" / "escape");
    CopyFileTransactionServer::Register(std::make_shared<Folder>((root_ / "offered").string()));

    b.Listen();
    std::tie(deviceA, deviceB) = PairDevices(a, 0, b, 1);
    // PairDevices returns a value, so a failed check inside it cannot end SetUp; this stops before
    // the devices are used.
    ASSERT_FALSE(HasFailure());
    id_.bytes[0] = 0xc0;
    id_.bytes[15] = 0x01;
    // A's side is added before any test sends the start packet, so that B's replies find a
    // transaction to go to.
    a.context->GetTransactionMgr().AddTransaction(std::make_shared<Requester>(deviceA, id_, *a.recorder));
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void Send(const Packet& packet) { deviceA->SendPeerPacket(1, packet.Serialize(*deviceA->GetKeySet())); }
  void Start() {
    Send(TransactionStartPacket(deviceA->GetTriple(), CopyFileTransactionServer::kType, id_));
    ASSERT_TRUE(a.recorder->WaitForEvent("global started "));
  }
  // The inner request is serialized without a key set; Send applies the device's key set to the
  // packet around it.
  void Ask(const Packet& request) { Send(TransactionRequestPacket(deviceA->GetTriple(), id_, request.Serialize())); }
  std::string Offered(const std::string& name) const { return (root_ / "offered" / name).string(); }

  LoopbackHost a{"host-a", "127.0.0.2"};
  LoopbackHost b{"host-b", "127.0.0.3"};
  // Declared after the hosts, so these references are dropped before the hosts are destroyed.
  std::shared_ptr<Device> deviceA, deviceB;
  std::filesystem::path root_;
  net::Guid id_{};
};

TEST_F(CopyFileTransactionTest, ServesInfoAndDataThenCommits) {
  Start();
  EXPECT_EQ(b.context->GetTransactionMgr().GetTransactionCount(), 1u);
  Ask(GetFileInfoPacket(Offered("notes.txt")));
  EXPECT_TRUE(a.recorder->WaitForEvent("global info notes.txt"));
  // "shopping " takes up bytes 0 to 8, so offset 9 starts at "list". The 100 bytes asked for run
  // past the end of the 13-byte file, and the reply holds just the 4 that remain.
  Ask(GetFileDataPacket(Offered("notes.txt"), 9, 100));
  EXPECT_TRUE(a.recorder->WaitForEvent("global data list"));
  Send(TransactionCommitPacket(deviceA->GetTriple(), id_));
  EXPECT_TRUE(a.recorder->WaitForEvent("global committed "));
  EXPECT_EQ(b.context->GetTransactionMgr().GetTransactionCount(), 0u);
}

TEST_F(CopyFileTransactionTest, LinkOutOfTheOfferedFolderIsRefusedAndTheTransactionStays) {
  Start();
  Ask(GetFileDataPacket(Offered("escape"), 0, 100));
  // The refusal arrives as an error on the device and not as a reply within the transaction.
  EXPECT_TRUE(a.recorder->WaitFor([&] { return a.recorder->HasPrefix("device error 1 "); }));
  EXPECT_FALSE(a.recorder->HasPrefix("global data"));
  // No second Start comes before this request, so an answer shows that the refusal left the
  // transaction open.
  Ask(GetFileDataPacket(Offered("notes.txt"), 0, 8));
  EXPECT_TRUE(a.recorder->WaitForEvent("global data shopping"));
  Send(TransactionAbortPacket(deviceA->GetTriple(), id_));
  EXPECT_TRUE(a.recorder->WaitForEvent("global aborted "));
  EXPECT_EQ(b.context->GetTransactionMgr().GetTransactionCount(), 0u);
}

TEST_F(CopyFileTransactionTest, IdleTransactionIsAbortedAfter30Seconds) {
  Start();
  // An idle time of exactly kTimeout still keeps the transaction; the one second added below takes
  // it over the limit. The clock is moved by hand, and Alarm is called by hand to make the sweep.
  b.clock->Advance(TransactionMgr::kTimeout);
  b.context->GetTransactionMgr().Alarm();
  EXPECT_EQ(b.context->GetTransactionMgr().GetTransactionCount(), 1u);
  b.clock->Advance(1);
  b.context->GetTransactionMgr().Alarm();
  EXPECT_TRUE(a.recorder->WaitForEvent("global aborted "));
  EXPECT_EQ(b.context->GetTransactionMgr().GetTransactionCount(), 0u);
}

}  // namespace
}  // namespace corvane::orsolo::testing
