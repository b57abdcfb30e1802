// The firmware check on the write thread: the exact raw requests of the reader, the hints
// that keep it short, and the outcome of a changed firmware.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/FirmwareCheck.h"
#include "CrossPlatform/vurov/Source/HexText.h"
#include "CrossPlatform/vurov/tests/RuntimeTestSupport.h"

namespace vurov {
namespace {

using Bytes = std::vector<Byte>;

struct Entity {
  Byte type;
  const char* prefix;
  uint16_t version;
  uint16_t build;
  bool active;
};

// A device that answers the reader's three requests from its firmware entities.
class ScriptedDevice : public FirmwareCheck::Host {
 public:
  uint32_t swid() override { return 2; }
  uint32_t pid() override { return pid_; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Vxr20; }
  void firmware_changed() override { ++changes; }

  uint64_t connections() override { return connections_; }

  void wt_process_request_once(const std::shared_ptr<DeviceRequest>& request) override {
    Bytes command = request->command();
    sent.push_back(toHex(command));
    if (reconnect_at_request == sent.size()) ++connections_;
    if (fail_entity && command[2] == feature_index && (command[3] >> 4) == 1 && command[4] == *fail_entity) {
      request->set_error(ErrorCode::NoResponse);
      return;
    }
    if (silent) {
      request->set_error(ErrorCode::NoResponse);
      return;
    }
    // A late answer to an earlier read of another entity, taken for this one's.
    if (!late_entity_answers.empty() && command[2] == feature_index && (command[3] >> 4) == 1) {
      command[4] = late_entity_answers.front();
      late_entity_answers.erase(late_entity_answers.begin());
    }
    Bytes report{0x11, 0xFF, command[2], command[3]};
    if (command[2] == 0) {
      report.insert(report.end(), {feature_index, 0x00, feature_version});
    } else if ((command[3] >> 4) == 0) {
      report.insert(report.end(), {static_cast<Byte>(entities.size()), static_cast<Byte>(unit_id >> 24),
                                   static_cast<Byte>(unit_id >> 16), static_cast<Byte>(unit_id >> 8),
                                   static_cast<Byte>(unit_id)});
    } else {
      const Entity& e = entities.at(command[4]);
      report.insert(report.end(), {e.type, static_cast<Byte>(e.prefix[0]), static_cast<Byte>(e.prefix[1]),
                                   static_cast<Byte>(e.prefix[2]), static_cast<Byte>(e.version >> 8),
                                   static_cast<Byte>(e.version), static_cast<Byte>(e.build >> 8),
                                   static_cast<Byte>(e.build), static_cast<Byte>(e.active ? 1 : 0)});
    }
    report.resize(20, 0);
    request->set_response(report);
  }

  uint32_t pid_ = 0xC1;
  Byte feature_index = 3;
  Byte feature_version = 1;
  uint32_t unit_id = 0x1A2B3C4D;
  std::vector<Entity> entities{{1, "BOT", 0x0101, 0x0005, false}, {0, "QZX", 0x1203, 0x0041, true}};
  std::optional<Byte> fail_entity;
  bool silent = false;
  std::vector<Byte> late_entity_answers;  // the entities whose answers the next entity reads get
  size_t reconnect_at_request = 0;        // the link comes up again as this request is sent
  uint64_t connections_ = 1;
  std::vector<std::string> sent;
  int changes = 0;
};

class FirmwareCheckTest : public ::testing::Test {
 protected:
  ScriptedDevice device_;
  FirmwareText fwinfo_;
  FirmwareCheck check_{device_, fwinfo_};
};

TEST_F(FirmwareCheckTest, NotRequestedOrNoTextKnownSendsNothing) {
  EXPECT_TRUE(check_.wt_do_fwcheck());
  check_.request();
  EXPECT_TRUE(check_.wt_do_fwcheck());
  EXPECT_FALSE(check_.requested());
  EXPECT_TRUE(device_.sent.empty());
}

TEST_F(FirmwareCheckTest, FirstCheckFindsIndexThenSearchesEntities) {
  fwinfo_.set("0QZX120300411A2B3C4D");
  check_.request();
  testing::TraceRecorder trace;
  EXPECT_TRUE(check_.wt_do_fwcheck());
  // Root lookup of 0x0003, entity count, entity 0 (hint, inactive), entity 1 (active).
  EXPECT_EQ(device_.sent, (std::vector<std::string>{"10FF0002000300", "10FF0302000000", "10FF0312000000",
                                                    "10FF0312010000"}));
  EXPECT_EQ(check_.feature_index_hint(), 3u);
  EXPECT_EQ(check_.entity_index_hint(), 1u);
  EXPECT_FALSE(check_.requested());
  EXPECT_EQ(trace.count("wt_do_fwcheck exit, true, fw version matched (0QZX120300411A2B3C4D)"), 1);

  // With the hints learnt, the next check costs two round trips.
  device_.sent.clear();
  check_.request();
  EXPECT_TRUE(check_.wt_do_fwcheck());
  EXPECT_EQ(device_.sent, (std::vector<std::string>{"10FF0302000000", "10FF0312010000"}));
}

TEST_F(FirmwareCheckTest, VersionZeroFeatureReadsEntityZeroWithoutUnitId) {
  device_.feature_version = 0;
  device_.entities = {{0, "QZX", 0x1203, 0x0041, false}};
  fwinfo_.set("0QZX12030041");
  check_.set_hints(3, 0, 0);
  check_.request();
  EXPECT_TRUE(check_.wt_do_fwcheck());
  EXPECT_EQ(device_.sent, (std::vector<std::string>{"10FF0312000000"}));
}

TEST_F(FirmwareCheckTest, NoActiveEntityFallsBackToEntityZeroWithUnitId) {
  device_.entities = {{0, "QZX", 0x1203, 0x0041, false}, {1, "BOT", 0x0101, 0x0005, false}};
  check_.set_hints(3, 1, 0);
  testing::TraceRecorder trace;
  EXPECT_EQ(check_.wt_read_fwinfo(), "0QZX120300411A2B3C4D");
  EXPECT_EQ(device_.sent, (std::vector<std::string>{"10FF0302000000", "10FF0312000000", "10FF0312010000",
                                                    "10FF0312000000"}));
  EXPECT_EQ(trace.count("exit, none active, returning 0QZX120300411A2B3C4D"), 1);
}

TEST_F(FirmwareCheckTest, ProductsWithoutUnitIdEndInEightZeros) {
  for (uint32_t pid : {0xB342u, 0xB362u}) {
    device_.pid_ = pid;
    check_.set_hints(3, 1, 1);
    EXPECT_EQ(check_.wt_read_fwinfo(), "0QZX1203004100000000") << std::hex << pid;
  }
}

TEST_F(FirmwareCheckTest, FailingEntityOfTheSearchCountsAsInactive) {
  device_.entities = {{1, "BOT", 0x0101, 0x0005, false}, {1, "BOT", 0x0101, 0x0005, false},
                      {0, "QZX", 0x1203, 0x0041, true}};
  device_.fail_entity = 1;
  check_.set_hints(3, 1, 0);
  EXPECT_EQ(check_.wt_read_fwinfo(), "0QZX120300411A2B3C4D");
  EXPECT_EQ(check_.entity_index_hint(), 2u);
}

TEST_F(FirmwareCheckTest, FailedReadKeepsTheRequestAndTheText) {
  fwinfo_.set("0QZX120300411A2B3C4D");
  device_.silent = true;
  check_.request();
  EXPECT_FALSE(check_.wt_do_fwcheck());
  EXPECT_EQ(errcode, ErrorCode::NoResponse);
  EXPECT_TRUE(check_.requested());
  EXPECT_EQ(fwinfo_.get(), "0QZX120300411A2B3C4D");
  EXPECT_EQ(device_.changes, 0);
}

TEST_F(FirmwareCheckTest, ChangedFirmwareIsReportedOnce) {
  fwinfo_.set("0QZX120200411A2B3C4D");
  check_.request();
  testing::TraceRecorder trace;
  EXPECT_FALSE(check_.wt_do_fwcheck());
  EXPECT_EQ(errcode, ErrorCode::FwVersionChanged);
  EXPECT_EQ(fwinfo_.get(), "");
  EXPECT_FALSE(check_.requested());
  EXPECT_EQ(device_.changes, 1);
  EXPECT_EQ(trace.count("wt_do_fwcheck fwinfo differs (old=0QZX120200411A2B3C4D new=0QZX120300411A2B3C4D)"), 1);

  // The requests behind it pass: nothing is known any more.
  check_.request();
  EXPECT_TRUE(check_.wt_do_fwcheck());
  EXPECT_EQ(device_.changes, 1);
}

// A text that differs is read once more: only a second read that agrees, on a link that did
// not come up again meanwhile, is a change.
TEST_F(FirmwareCheckTest, ATextThatDiffersCountsOnlyWhenASecondReadAgrees) {
  const struct {
    const char* name;
    std::vector<Byte> lateAnswers;  // the entities whose answers the reads of entity 0 get
    size_t reconnectAt;             // the request as whose the link comes up again (1: the first)
    bool newFirmware;
    bool passes;
    ErrorCode error;  // when it fails
    bool changed;
  } cases[] = {
      {"a late answer of the boot entity", {1}, 0, false, true, ErrorCode::Success, false},
      {"two late answers that disagree", {1, 2}, 0, false, false, ErrorCode::NoResponse, false},
      {"a link that came back during the second read", {1, 1}, 3, false, false, ErrorCode::NotConnected, false},
      {"a firmware that changed", {}, 0, true, false, ErrorCode::FwVersionChanged, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDevice device;
    device.entities = {{0, "QZX", static_cast<uint16_t>(c.newFirmware ? 0x1204 : 0x1203), 0x0041, true},
                       {1, "BOT", 0x0101, 0x0005, true},
                       {1, "BOT", 0x0102, 0x0005, true}};
    device.late_entity_answers = c.lateAnswers;
    device.reconnect_at_request = c.reconnectAt;
    FirmwareText fwinfo;
    fwinfo.set("0QZX120300411A2B3C4D");
    FirmwareCheck check(device, fwinfo);
    check.set_hints(3, 1, 0);
    check.request();
    EXPECT_EQ(check.wt_do_fwcheck(), c.passes);
    if (!c.passes) {
      EXPECT_EQ(errcode, c.error);
    }
    EXPECT_EQ(device.changes, c.changed ? 1 : 0);
    // Undecided, it is checked again at the next request.
    EXPECT_EQ(check.requested(), !c.passes && !c.changed);
    EXPECT_EQ(fwinfo.get(), c.changed ? "" : "0QZX120300411A2B3C4D");
  }
}

TEST_F(FirmwareCheckTest, UnitIdChangeIsAFirmwareChange) {
  fwinfo_.set("0QZX120300410A2B3C4D");
  check_.request();
  EXPECT_FALSE(check_.wt_do_fwcheck());
  EXPECT_EQ(device_.changes, 1);
}

}  // namespace
}  // namespace vurov
