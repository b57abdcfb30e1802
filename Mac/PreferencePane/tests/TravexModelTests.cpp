// The cross-computer configuration model: what it reads, what it writes back (keys it does
// not know included) and its bridge editing.

#include <gtest/gtest.h>

#include <ctime>

#include "Mac/PreferencePane/Pages/Travex/QBTravexConfiguration.h"

namespace prefpane {
namespace {

// Builds nested property lists, bridge in host in settings, hands them to the configuration, host
// and bridge records, and checks what the accessors read and what serialization() returns. The
// lists carry keys that no accessor used here touches, such as "lane" and "made_by", so a write
// that dropped them would show. Editing a record leaves the source dictionary alone and appears in
// the next serialization(). The bridge tests edit the hosts' own lists, so they start from a fresh
// configuration in each block.
plist::Value bridge(std::int64_t target, const char* edge) {
  return plist::Value::dict({{"target_host_index", target}, {"edge", edge}, {"interpolated", true},
                             {"offset_start", 0.5}, {"offset_end", 10.0}, {"offset_start_percent", 0.25},
                             {"offset_end_percent", 0.75}, {"lane", "fast"}});
}

// Revision 7 and version 14.1.9 are fixed here, and several tests expect exactly those values
// back. "configured" goes in as a boolean while "status" is a number, a difference the write has
// to keep. The bridges are taken by value and moved into the entry.
plist::Dictionary host(std::int64_t index, const char* name, std::int64_t status, bool configured,
                       plist::Array bridges = {}) {
  return plist::Dictionary{{"host_index", index},
                           {"host_name", name},
                           {"status", status},
                           {"configured", configured},
                           {"revision", 7},
                           {"keyboards_device_info", plist::Value::array({plist::Value::dict({{"device_id", 0x4083}})})},
                           {"os_major_version", "14"},
                           {"os_minor_version", "1"},
                           {"os_patch_version", "9"},
                           {"monitors", plist::Value::array({plist::Value::dict(
                                            {{"width", 1920}, {"height", 1080.5}, {"work_offset_x", 3},
                                             {"work_offset_y", -4}, {"is_main", true}})})},
                           {"bridges", plist::Value(std::move(bridges))}};
}

// "updated" differs from "created" by one second, so a test can tell which of the two a write
// replaced. The unit id is above the signed 32-bit range and is therefore wrapped as an unsigned
// value.
plist::Dictionary settings(plist::Array hosts) {
  return plist::Dictionary{{"created", 1700000000},
                           {"updated", 1700000001},
                           {"current_host", 1},
                           {"device_id", plist::Value(0x4082u)},
                           {"unit_id", plist::Value(0xCAFE0001u)},
                           {"fw_version", "RQM 41.2"},
                           {"version", "3"},
                           {"made_by", "another computer"},
                           {"global_settings", plist::Value::dict({{"enabled", 1}, {"clipboard_sync", 1},
                                                                   {"global_revision", 12}})},
                           {"hostsinfos", plist::Value(std::move(hosts))}};
}

TEST(TravexModel, ReadsTheTablesKeysAndWritesBackUnknownOnesUnchanged) {
  // Kept as its own constant because the output is compared with it further down, for a key that
  // has no accessor in this test.
  const plist::Dictionary source =
      settings({plist::Value(host(0, "Alpha", 1, true, {bridge(1, "right")})), plist::Value(host(1, "Beta", 1, true))});
  QBTravexConfiguration c(source);
  EXPECT_EQ(c.created(), 1700000000);
  EXPECT_EQ(c.currentHostIndex(), 1);
  EXPECT_EQ(c.deviceId(), 0x4082u);
  EXPECT_EQ(c.unitId(), 0xCAFE0001u);
  EXPECT_TRUE(c.enabled());
  EXPECT_EQ(c.firmwareVersion(), "RQM 41.2");
  ASSERT_EQ(c.hosts().size(), 2u);
  const QBTravexHost& alpha = *c.hosts()[0];
  EXPECT_EQ(alpha.hostName(), "Alpha");
  EXPECT_EQ(alpha.revision(), 7);
  EXPECT_EQ(alpha.osVersion(), "14.1.9");
  ASSERT_EQ(alpha.monitors().size(), 1u);
  EXPECT_EQ(alpha.monitors()[0]->screenSize(), QSizeF(1920, 1080.5));
  EXPECT_EQ(alpha.monitors()[0]->workOffset(), QPointF(3, -4));
  ASSERT_EQ(alpha.bridges().size(), 1u);
  EXPECT_EQ(alpha.bridges()[0]->edge(), "right");
  EXPECT_EQ(alpha.bridges()[0]->targetHostIndex(), 1);
  EXPECT_DOUBLE_EQ(alpha.bridges()[0]->offsetStartPercent(), 0.25);

  // The one edit in this test. Apart from the time of writing and the values the write puts in its
  // own form, whatever differs in the output comes from here.
  c.setEnabled(false);
  const auto out = c.serialization(1800000000);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->getString("made_by"), "another computer");
  EXPECT_EQ(out->getInteger("created"), 1700000000);
  // The time given to serialization() replaces the incoming 1700000001, while "created" above
  // stays as it was read.
  EXPECT_EQ(out->getInteger("updated"), 1800000000);
  const plist::Dictionary* global = out->getDict("global_settings");
  ASSERT_TRUE(global);
  EXPECT_EQ(global->getInteger("enabled"), 0);
  EXPECT_EQ(global->getInteger("clipboard_sync"), 1);
  // The model does not raise the global revision when the switch changes: 12 goes in and 12 comes
  // out. Raising it is left to the page that saves.
  EXPECT_EQ(global->getInteger("global_revision"), 12);
  const plist::Dictionary* h = out->getArray("hostsinfos")->at(0).asDict();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->getInteger("revision"), 7);
  EXPECT_TRUE(h->get("keyboards_device_info")->isEqual(*source.getArray("hostsinfos")->at(0).get("keyboards_device_info")));
  // This flag keeps its boolean type, unlike the bridge's "interpolated" below, which comes in as
  // true and goes out as the integer 1.
  EXPECT_TRUE(h->get("configured")->isBool());
  // The incoming host has no such key; the write adds it with the value 0.
  EXPECT_EQ(*h->get("disable_travex_multiple_monitor"), plist::Value(0));
  EXPECT_TRUE(h->getArray("monitors")->at(0).asDict()->getBool("is_main"));
  const plist::Dictionary* b = h->getArray("bridges")->at(0).asDict();
  EXPECT_EQ(b->getString("lane"), "fast");
  EXPECT_EQ(*b->get("interpolated"), plist::Value(1));
  // The comparison is with a real value, so the offset has to stay 10.0 with its type as well as
  // its amount.
  EXPECT_EQ(*b->get("offset_end"), plist::Value(10.0));
}

// setUpdated() has no say in the output: the property holds 5, yet the two writes carry 100 and
// 101, the times passed in.
TEST(TravexModel, UpdatedIsTheTimeOfWritingWhateverThePropertyHolds) {
  QBTravexConfiguration c(settings({}));
  c.setUpdated(5);
  EXPECT_EQ(c.serialization(100)->getInteger("updated"), 100);
  EXPECT_EQ(c.serialization(101)->getInteger("updated"), 101);
  // Without an argument the current time is used. The clock is read before and after the write,
  // because a test for equality would fail whenever a second ticks over in between.
  const auto before = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t written = c.serialization()->getInteger("updated");
  EXPECT_GE(written, before);
  EXPECT_LE(written, static_cast<std::int64_t>(std::time(nullptr)));
}

TEST(TravexModel, OsVersionIsSplitAndJoinedAtDots) {
  struct Case {
    const char* newVersion;
    const char* major;
    const char* minor;
    const char* patch;
  };
  // The host came with 14.1.9: parts not written keep their incoming value.
  for (const Case& c : {Case{"14.2", "14", "2", "9"}, Case{"14.2.1.5", "14", "2", "1"}, Case{"15", "15", "1", "9"},
                        Case{"14..3", "14", "", "3"}}) {
    // A new host for each case, since unwritten parts keep their value: "15" expects the minor
    // version 1 of the fixture, not the 2 that the case before has set.
    QBTravexHost h(host(0, "Alpha", 1, true));
    h.setOsVersion(c.newVersion);
    const auto out = h.serialization();
    EXPECT_EQ(out->getString("os_major_version"), c.major) << c.newVersion;
    EXPECT_EQ(out->getString("os_minor_version"), c.minor) << c.newVersion;
    EXPECT_EQ(out->getString("os_patch_version"), c.patch) << c.newVersion;
  }
  // A host without a minor version still joins three parts, which leaves two dots side by side.
  plist::Dictionary gap = host(0, "Alpha", 1, true);
  gap.remove("os_minor_version");
  gap.set("os_patch_version", "3");
  QBTravexHost h(gap);
  EXPECT_EQ(h.osVersion(), "14..3");
  // The fallback "absent" tells a missing key from an empty one: the write adds the minor version
  // as an empty string.
  EXPECT_EQ(h.serialization()->getString("os_minor_version", "absent"), "");
}

TEST(TravexModel, RecordsWithoutADictionarySerializeToNothingButABridge) {
  EXPECT_FALSE(QBTravexConfiguration().serialization());
  EXPECT_FALSE(QBTravexHost().serialization());
  EXPECT_FALSE(QBTravexMonitor().serialization());
  const plist::Dictionary b = QBTravexBridge().serialization();
  // A bridge made from nothing still writes its seven keys, in this order, because the editor
  // creates bridges that have no incoming dictionary.
  EXPECT_EQ(b.keys(), (std::vector<std::string>{"edge", "interpolated", "offset_end", "offset_end_percent",
                                                 "offset_start", "offset_start_percent", "target_host_index"}));
  // No "global_settings": the flag reads NO and is not written.
  plist::Dictionary noGlobal = settings({});
  // With the dictionary removed, setEnabled(true) has nowhere to store its value, and the write
  // must not create the dictionary for it.
  noGlobal.remove("global_settings");
  QBTravexConfiguration c(noGlobal);
  EXPECT_FALSE(c.enabled());
  c.setEnabled(true);
  EXPECT_FALSE(c.serialization(1)->contains("global_settings"));
}

// Text is converted where a number or flag is wanted ("2" reads as 2, "YES" as true), while an
// array read as a number gives 0. Three missing version parts join to "..".
TEST(TravexModel, MissingAndMistypedValuesReadAsZero) {
  QBTravexHost h(plist::Dictionary{{"host_index", "2"}, {"status", plist::Value::array({})}, {"configured", "YES"}});
  EXPECT_EQ(h.hostIndex(), 2);
  EXPECT_EQ(h.status(), 0);
  EXPECT_TRUE(h.configured());
  EXPECT_EQ(h.hostName(), "");
  EXPECT_EQ(h.osVersion(), "..");
  // A missing name reads as an empty string but is not written as one, in contrast to the version
  // parts.
  EXPECT_FALSE(h.serialization()->contains("host_name"));
}

// A has both marks, B has status 0 and C is not configured, which gives 1. Configuring C makes it
// 2, its status being 2 already.
TEST(TravexModel, PairedConfiguredHostsNeedBothStatusAndConfigured) {
  QBTravexConfiguration c(settings({plist::Value(host(0, "A", 1, true)), plist::Value(host(1, "B", 0, true)),
                                    plist::Value(host(2, "C", 2, false))}));
  EXPECT_EQ(c.numberOfPairedConfiguredHosts(), 1);
  c.hosts()[2]->setConfigured(true);
  EXPECT_EQ(c.numberOfPairedConfiguredHosts(), 2);  // any non-zero status counts as paired
}

TEST(TravexModel, BridgeEditing) {
  // Editing changes the records in place, so each block below starts from a new copy: A has right
  // and top to 1 and left to 2, B has left and bottom to 0, C has right to 0.
  auto make = [] {
    return QBTravexConfiguration(
        settings({plist::Value(host(0, "A", 1, true, {bridge(1, "right"), bridge(1, "top"), bridge(2, "left")})),
                  plist::Value(host(1, "B", 1, true, {bridge(0, "left"), bridge(0, "bottom")})),
                  plist::Value(host(2, "C", 1, true, {bridge(0, "right")}))}));
  };
  // Writes the bridges in list order as edge and target, each followed by a blank, so "top1 left2
  // " checks order and content at once.
  auto edges = [](const QBTravexHost& h) {
    std::string out;
    for (const auto& b : h.bridges()) out += b->edge() + std::to_string(b->targetHostIndex()) + " ";
    return out;
  };
  {
    QBTravexConfiguration c = make();
    QBTravexHost &a = *c.hosts()[0], &b = *c.hosts()[1];
    EXPECT_TRUE(a.isConnectedTo(b));
    // One call takes the first bridge in each direction: right1 from A and left0 from B. The
    // second call takes top1 and bottom0, and the third finds nothing and returns false.
    EXPECT_TRUE(c.removeBridgesBetweenHostAndHost(a, b));
    EXPECT_EQ(edges(a), "top1 left2 ");
    EXPECT_EQ(edges(b), "bottom0 ");
    EXPECT_TRUE(c.removeBridgesBetweenHostAndHost(a, b));
    EXPECT_FALSE(a.isConnectedTo(b));
    EXPECT_FALSE(c.removeBridgesBetweenHostAndHost(a, b));
  }
  {
    QBTravexConfiguration c = make();
    QBTravexHost& a = *c.hosts()[0];
    // The host's own bridges all go, but each other host loses one at most, so B keeps the second
    // of its two.
    EXPECT_TRUE(c.removeBridgesToAndFromHost(a));
    EXPECT_EQ(edges(a), "");
    EXPECT_EQ(edges(*c.hosts()[1]), "bottom0 ");  // only the first bridge towards A goes
    EXPECT_EQ(edges(*c.hosts()[2]), "");
    // C is now without bridges and no host points to it, so both removals report that nothing
    // changed.
    QBTravexHost& lone = *c.hosts()[2];
    EXPECT_FALSE(lone.removeAllBridges());
    EXPECT_FALSE(c.removeBridgesToAndFromHost(lone));
  }
  {
    QBTravexConfiguration c = make();
    QBTravexHost &a = *c.hosts()[0], &cc = *c.hosts()[2];
    EXPECT_EQ(a.findBridgeToHostOnSide("top")->targetHostIndex(), 1);
    // The edge is compared with case, and no match gives null.
    EXPECT_EQ(a.findBridgeToHostOnSide("Top"), nullptr);
    EXPECT_EQ(a.findBridgeToHostIndex(2)->edge(), "left");
    // Adding does not look for an existing bridge: the same side and target twice gives two
    // records.
    cc.addBridgeFromSide("top", a);
    cc.addBridgeFromSide("top", a);
    EXPECT_EQ(edges(cc), "right0 top0 top0 ");
    const auto out = cc.serialization();
    const plist::Array& written = *out->getArray("bridges");
    // Starts at 1 because index 0 is the fixture's bridge, whose offsets are not zero. The two
    // added ones are written with all four offsets at 0.0 and "interpolated" at 1.
    for (std::size_t i = 1; i < 3; ++i) {
      const plist::Dictionary& w = *written[i].asDict();
      EXPECT_EQ(w.getInteger("interpolated"), 1);
      for (const char* key : {"offset_end", "offset_end_percent", "offset_start", "offset_start_percent"})
        EXPECT_EQ(*w.get(key), plist::Value(0.0)) << key;
    }
    // A bridge is removed as that record, not by its content.
    EXPECT_FALSE(cc.removeBridge(std::make_shared<QBTravexBridge>(*cc.bridges()[1])));
    // Of two bridges with equal content only the one passed in goes; its twin stays.
    EXPECT_TRUE(cc.removeBridge(cc.bridges()[1]));
    EXPECT_EQ(edges(cc), "right0 top0 ");
  }
}

}  // namespace
}  // namespace prefpane
