// When the device peer sets the peer layer's record of its mouse up and tears it down,
// what it keeps across runs (last connect time in the defaults, identifier in the
// credential store only), and the shared password the record's keys are made with.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceMgr.h"
#include "CrossPlatform/travex/src/tests/PeerComputer.h"
#include "Platform/defaults/UserDefaults.h"

namespace corvane::travex {
namespace {

using testing::kIdentifier;
using testing::PeerComputer;
using testing::TraceRecorder;

// A credential store that reads and writes off the caller's thread: each read and write
// ends when the test says, as a keyring that has not answered yet.
class DeferredStore final : public secrets::SecretStore {
 public:
  struct Write {
    std::string name;
    std::vector<std::uint8_t> value;
    Done done;
  };
  struct Read {
    std::string name;
    SecretStore::Read done;
  };
  std::optional<std::vector<std::uint8_t>> Get(const std::string& name) override {
    throw secrets::NotReadYet(name + " is not read yet");
  }
  void Put(const std::string& name, const std::vector<std::uint8_t>& value) override {
    PutThen(name, value, [](std::optional<std::string>) {});
  }
  void Remove(const std::string&) override { throw std::runtime_error("not here"); }
  void PutThen(const std::string& name, const std::vector<std::uint8_t>& value, Done done) override {
    writes.push_back({name, value, std::move(done)});
  }
  void GetThen(const std::string& name, SecretStore::Read done) override { reads.push_back({name, std::move(done)}); }

  std::vector<Write> writes;
  std::vector<Read> reads;
};

class DevicePeerLifecycle : public ::testing::Test {
 protected:
  TraceRecorder trace;
  testing::MainLoop main;
  PeerComputer a{main, "host-a", "127.0.0.2", 1};
};

TEST_F(DevicePeerLifecycle, NewPeerWaitsForTheFirstConnection) {
  a.MakePeer();
  EXPECT_FALSE(a.peer->IsStarted());
  EXPECT_EQ(trace.count("not ready (active,ch=1,lct=0,cid=err)"), 1);
  EXPECT_EQ(a.Record(), nullptr);
  a.In([&] { a.peer->DeviceConnect(); });
  ASSERT_TRUE(a.peer->IsStarted());
  auto record = a.Record();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetChannel(), 1u);
  EXPECT_GT(record->GetLastConnectTime(), 0);
  EXPECT_EQ(a.userDefaults->integerForKey("LastConnectTime_b0340_5a6b7c8d"), a.peer->LastConnectTime());
  auto stored = a.secretStore.Get("Cid_b0340_5a6b7c8d");
  ASSERT_TRUE(stored);
  EXPECT_EQ(std::string(stored->begin(), stored->end()), kIdentifier);
  EXPECT_FALSE(a.userDefaults->contains("Cid_b0340_5a6b7c8d"));
  for (const auto& line : trace.lines()) EXPECT_EQ(line.text.find(kIdentifier), std::string::npos) << line.text;
}

// A flapping link connects the mouse many times a second: the defaults file is written at
// most once a spacing, and holds the latest connect time, in its own format, once the
// spacing has passed or the peer has gone. The file is taken away after each write, so a
// write shows as the file being there again.
TEST_F(DevicePeerLifecycle, AFlappingLinkWritesTheLastConnectTimeAtMostOnceASpacing) {
  constexpr const char* kKey = "LastConnectTime_b0340_5a6b7c8d";
  constexpr runloop::Duration kSpacing = TravexDevicePeer::kLastConnectTimeSpacing;
  constexpr int kFlaps = 5;
  const std::filesystem::path file = a.userDefaults->filePath();
  const auto onDisk = [&]() -> std::optional<std::int64_t> {
    if (!std::filesystem::exists(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(bytes.starts_with("bplist00")) << "a binary property list, as before";
    defaults::UserDefaults read("com.corvane.tarsel", file.parent_path());
    return read.integerForKey(kKey, -1);
  };
  const auto flap = [&](std::int64_t connected) { a.In([&] { a.peer->SetLastConnectTime(connected); }); };

  for (const bool peerGoes : {false, true}) {
    SCOPED_TRACE(peerGoes ? "the peer goes within the spacing" : "the spacing passes");
    a.MakePeer();
    a.In([&] { a.peer->DeviceConnect(); });
    ASSERT_EQ(onDisk(), a.peer->LastConnectTime()) << "the first connection is written at once";
    std::filesystem::remove(file);
    for (int i = 1; i <= kFlaps; ++i) {
      main.Advance(kSpacing / (kFlaps + 1));
      flap(1'700'000'000 + i);
      EXPECT_EQ(onDisk(), std::nullopt) << "flap " << i << " wrote the file within the spacing";
    }
    if (peerGoes) {
      a.In([&] { a.peer.reset(); });
    } else {
      main.Advance(kSpacing - kFlaps * (kSpacing / (kFlaps + 1)));
    }
    EXPECT_EQ(onDisk(), 1'700'000'000 + kFlaps);
    main.Advance(10 * kSpacing);
    if (peerGoes) continue;
    // After a quiet spacing a connection is written at once again.
    std::filesystem::remove(file);
    flap(1'700'000'100);
    EXPECT_EQ(onDisk(), 1'700'000'100);
    a.In([&] { a.peer.reset(); });
  }
}

TEST_F(DevicePeerLifecycle, IdentifierChangeRebuildsTheRecordAndTheSameOneDoesNot) {
  a.MakePeer();
  a.In([&] { a.peer->DeviceConnect(); });
  auto first = a.Record();
  a.In([&] { a.peer->DeviceConnect(); });
  EXPECT_EQ(a.Record(), first);
  EXPECT_GE(trace.count("already started"), 1);
  a.mouse.identifier = "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100";
  a.In([&] { a.peer->DeviceConnect(); });
  auto second = a.Record();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_NE(second->DeriveValue("check"), first->DeriveValue("check")) << "keys from the new identifier";
  auto stored = a.secretStore.Get("Cid_b0340_5a6b7c8d");
  EXPECT_EQ(std::string(stored->begin(), stored->end()), a.mouse.identifier);
}

TEST_F(DevicePeerLifecycle, StartNeedsChannelSessionConnectionAndIdentifier) {
  struct Case {
    const char* name;
    std::uint32_t channel;
    bool session;
    std::int64_t lastConnect;
    bool identifierKnown;
    bool started;
  };
  const Case cases[] = {
      {"all known", 2, true, 1'700'000'000, true, true},
      {"no channel", NO_CURRENT_HOST, true, 1'700'000'000, true, false},
      {"session inactive", 2, false, 1'700'000'000, true, false},
      {"never connected", 2, true, 0, true, false},
      {"no identifier", 2, true, 1'700'000'000, false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PeerComputer b{main, "host-b", "127.0.0.3", test.channel};
    if (test.lastConnect) b.userDefaults->set("LastConnectTime_b0340_5a6b7c8d", plist::Value(test.lastConnect));
    if (test.identifierKnown)
      b.secretStore.Put("Cid_b0340_5a6b7c8d", std::vector<std::uint8_t>(kIdentifier.begin(), kIdentifier.end()));
    b.MakePeer(test.session);
    EXPECT_EQ(b.peer->IsStarted(), test.started);
    EXPECT_EQ(b.Record() != nullptr, test.started);
  }
}

TEST_F(DevicePeerLifecycle, IdentifierLeftInTheDefaultsMovesToTheCredentialStore) {
  a.userDefaults->set("Cid_b0340_5a6b7c8d", plist::Value(kIdentifier));
  a.userDefaults->set("LastConnectTime_b0340_5a6b7c8d", plist::Value(std::int64_t{1'700'000'000}));
  a.MakePeer();
  EXPECT_TRUE(a.peer->IsStarted());
  main.RunPending();  // the store's word that it kept the identifier
  EXPECT_FALSE(a.userDefaults->contains("Cid_b0340_5a6b7c8d"));
  a.userDefaults->reload();
  EXPECT_FALSE(a.userDefaults->contains("Cid_b0340_5a6b7c8d")) << "gone from the file too";
  auto stored = a.secretStore.Get("Cid_b0340_5a6b7c8d");
  ASSERT_TRUE(stored);
  EXPECT_EQ(std::string(stored->begin(), stored->end()), kIdentifier);
  for (const auto& line : trace.lines()) EXPECT_EQ(line.text.find(kIdentifier), std::string::npos) << line.text;

  // A stale copy in the defaults beside the stored one goes too; the stored one counts.
  PeerComputer b{main, "host-b", "127.0.0.3", 1};
  b.secretStore.Put("Cid_b0340_5a6b7c8d", std::vector<std::uint8_t>(kIdentifier.begin(), kIdentifier.end()));
  b.userDefaults->set("Cid_b0340_5a6b7c8d", plist::Value(std::string("0BAD")));
  b.MakePeer();
  EXPECT_FALSE(b.userDefaults->contains("Cid_b0340_5a6b7c8d"));
  EXPECT_EQ(b.peer->CryptoIdentifier().size(), 32u);
}

// The identifier left in the defaults stays there until the store says it kept it: a store
// that refuses it (or is never heard from) leaves it there for the next run.
TEST_F(DevicePeerLifecycle, AnIdentifierLeftInTheDefaultsStaysThereUntilTheStoreKeptIt) {
  const std::string key = "Cid_b0340_5a6b7c8d";
  for (const std::optional<std::string>& refusal : {std::optional<std::string>("the keyring is locked"),
                                                   std::optional<std::string>()}) {
    SCOPED_TRACE(refusal.value_or("kept"));
    PeerComputer b{main, "host-b", "127.0.0.3", 1};
    DeferredStore store;
    b.environment->secretStore = &store;
    b.userDefaults->set(key, plist::Value(kIdentifier));
    b.userDefaults->set("LastConnectTime_b0340_5a6b7c8d", plist::Value(std::int64_t{1'700'000'000}));
    b.MakePeer();
    ASSERT_EQ(store.reads.size(), 1u);
    b.In([&] { store.reads[0].done(secrets::SecretStore::Reading{}); });
    main.RunPending();
    EXPECT_TRUE(b.peer->IsStarted()) << "the identifier left in the defaults counts meanwhile";
    ASSERT_EQ(store.writes.size(), 1u);
    EXPECT_EQ(store.writes[0].name, key);
    EXPECT_EQ(std::string(store.writes[0].value.begin(), store.writes[0].value.end()), kIdentifier);
    EXPECT_TRUE(b.userDefaults->contains(key)) << "the copy went before the store kept the identifier";
    b.In([&] { store.writes[0].done(refusal); });
    main.RunPending();
    b.userDefaults->reload();
    EXPECT_EQ(b.userDefaults->contains(key), refusal.has_value());
  }
}

// The store has not read the identifier when the peer is made: the peer does not wait for
// it, and starts once the store has read it.
TEST_F(DevicePeerLifecycle, AnIdentifierTheStoreReadsLaterStartsThePeerThen) {
  DeferredStore store;
  a.environment->secretStore = &store;
  a.userDefaults->set("LastConnectTime_b0340_5a6b7c8d", plist::Value(std::int64_t{1'700'000'000}));
  a.MakePeer();
  EXPECT_FALSE(a.peer->IsStarted());
  ASSERT_EQ(store.reads.size(), 1u);
  EXPECT_EQ(store.reads[0].name, "Cid_b0340_5a6b7c8d");
  a.In([&] {
    store.reads[0].done(secrets::SecretStore::Reading{std::vector<std::uint8_t>(kIdentifier.begin(), kIdentifier.end()),
                                                      std::nullopt});
  });
  main.RunPending();
  EXPECT_TRUE(a.peer->IsStarted());
  EXPECT_EQ(a.peer->CryptoIdentifier().size(), 32u);
  EXPECT_TRUE(store.writes.empty()) << "the identifier read was written back";
}

TEST_F(DevicePeerLifecycle, RecordKeysUseThePasswordSettingElseItsDefault) {
  struct Case {
    const char* name;
    const char* setting;
    const char* expected;
  };
  const Case cases[] = {
      {"no setting", nullptr, TravexHostEnvironment::kDefaultPassword},
      {"setting", "s3ttled!", "s3ttled!"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PeerComputer b{main, "host-b", "127.0.0.3", 0};
    if (test.setting) b.userDefaults->set(TravexHostEnvironment::kPasswordSettingKey, plist::Value(std::string(test.setting)));
    b.MakePeer();
    b.In([&] { b.peer->DeviceConnect(); });
    auto record = b.Record();
    ASSERT_NE(record, nullptr);
    orsolo::testing::LoopbackHost reference{"host-r", "127.0.0.9"};
    auto expected = orsolo::Device::Create(*reference.context, testing::kMouseModel, testing::kMouseUnit, 0,
                                           b.peer->CryptoIdentifier(), test.expected);
    EXPECT_EQ(record->DeriveValue("check"), expected->DeriveValue("check"));
    for (const auto& line : trace.lines()) EXPECT_EQ(line.text.find(test.expected), std::string::npos) << line.text;
  }
}

TEST_F(DevicePeerLifecycle, PairedChannelChangesStopAndRestart) {
  a.MakePeer();
  a.In([&] { a.peer->DeviceConnect(); });
  ASSERT_TRUE(a.peer->IsStarted());
  auto first = a.Record();
  a.In([&] {
    EXPECT_FALSE(a.peer->SetPairedHostIndex(1));
    EXPECT_EQ(a.Record(), first) << "the same channel does not stop it";
    EXPECT_TRUE(a.peer->SetPairedHostIndex(NO_CURRENT_HOST));
    EXPECT_FALSE(a.peer->IsStarted());
    EXPECT_EQ(a.Record(), nullptr);
    EXPECT_EQ(a.peer->CurrentOrLastKnownPairedHostIndex(), 1u) << "the last cached channel";
    EXPECT_TRUE(a.peer->SetPairedHostIndex(2));
  });
  ASSERT_TRUE(a.peer->IsStarted());
  EXPECT_EQ(a.Record()->GetChannel(), 2u);
  a.In([&] { a.peer->SessionDidResignActive(); });
  EXPECT_EQ(a.Record(), nullptr);
  a.In([&] { a.peer->SessionDidBecomeActive(); });
  EXPECT_NE(a.Record(), nullptr);
}

TEST_F(DevicePeerLifecycle, ConfigurationHostsBecomeTheRecordsPeers) {
  a.mouse.configuration = testing::ThreeHosts();
  a.mouse.configuration.hostsinfos[0].host_id = "host-x";
  a.mouse.configuration.hostsinfos[2].host_id = "";
  a.mouse.configuration.global_settings.enabled = 1;
  a.MakePeer();
  a.In([&] { a.peer->DeviceConnect(); });
  auto record = a.Record();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetPeerHostId(0), "host-x");
  EXPECT_EQ(record->GetPeerHostId(1), "") << "this computer's own channel";
  EXPECT_EQ(record->GetPeerHostId(2), "") << "an empty id changes nothing";
  EXPECT_EQ(a.feature->cloudDiscoveries, 1);
}

}  // namespace
}  // namespace corvane::travex
