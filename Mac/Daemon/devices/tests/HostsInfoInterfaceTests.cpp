// The hosts-information view of a simulated multi-host device: host dictionaries, names
// read and written in 14-byte chunks (cut at a whole character), operating-system versions,
// the settings view with this computer standing in for the current host.

#include <gtest/gtest.h>

#include <stdexcept>

#include "Mac/Daemon/actions/tests/TaskRegistryWiring.h"
#include "Mac/Daemon/features/DeviceStrings.h"
#include "Mac/Daemon/features/tests/NoTranslations.h"
#include "Mac/Daemon/features/LibraryDevice.h"
#include "Mac/Daemon/features/hosts/QBHostsInfoInterface.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Simulator/HostFeatures.h"

namespace agent_testing {
namespace {

// The texts the interfaces are made with: each key marked.
const device_strings::Lookup marked = [](const std::string& key) { return "<" + key + ">"; };

// Runs QBHostsInfoInterface against a simulated device whose host slots belong to the test.
// interfaceFor() puts the slots in shared guarded state, builds the feature on that state,
// attaches the device and makes the interface, so it must run before hosts_ or storedName() is
// used. Tests then write through the interface and look at the slots, or change the slots and read
// through the interface. On the way, a wrapper around the feature's name write notes the offset of
// each chunk in writes_. The name table for operating systems is checked without a device.
class HostsInfoInterface : public AgentDeviceRig {
 protected:
  agent_testing::TestObjectExtras objectExtras() const override { return agent_testing::taskRegistryWiring(); }
  HostsInfoInterface() : AgentDeviceRig("hosts-info") {}

  void SetUp() override {
    AgentDeviceRig::SetUp();
    startAsTheAgentDoes();
  }
  // The interface goes before the rig is taken down, because it was made on a feature of the rig's
  // device.
  void TearDown() override {
    interface_.reset();
    AgentDeviceRig::TearDown();
  }

  // A device whose hosts-information feature serves `hosts`; name writes are recorded.
  QBHostsInfoInterface& interfaceFor(std::vector<sim::HostSlot> slots, uint8_t current = 0) {
    // The feature keeps working on this same object, so a later hosts_->change() alters what the
    // attached device answers without a new arrival.
    hosts_ = std::make_shared<sim::Guarded<sim::HostSlots>>();
    hosts_->change([&](sim::HostSlots& h) {
      h.slots = std::move(slots);
      h.current = current;
    });
    sim::VextorFeature feature = sim::hostsInfosFeature(hosts_);
    // The original handler is taken out before its place is overwritten. The wrapper holds it by
    // value and calls it, so a write still reaches the slot and is only noted on the way.
    auto write = feature.functions[4];
    feature.functions[4] = [this, write](const sim::FunctionCall& c) {
      // Parameter 1 is the byte offset of the chunk: a 15-byte name leaves 0 and then 14.
      writes_.change([&](std::vector<int>& offsets) { offsets.push_back(c.param(1)); });
      return write(c);
    };
    // The wrapper has to be in place by now, since the braces copy the feature into the model.
    const Model model = makeModel(0xB210, {feature});
    auto device = attachAndArrive("/sim/multi-host", 0xB210, model);
    EXPECT_TRUE(device);
    interface_ = QBHostsInfoInterface::initWithFeatureObject(
        library_device::feature<vurov::IFeature1815HostsInfos>(device), marked);
    EXPECT_TRUE(interface_);
    // The fixture keeps ownership. The reference holds until TearDown() or the next call of
    // interfaceFor(), which replaces the object.
    return *interface_;
  }
  // at() throws for a slot outside the list, so a wrong index fails the test instead of reading
  // past the end.
  std::string storedName(size_t slot) { return hosts_->get().slots.at(slot).name; }

  std::shared_ptr<sim::Guarded<sim::HostSlots>> hosts_;
  sim::Guarded<std::vector<int>> writes_;
  std::unique_ptr<QBHostsInfoInterface> interface_;
};

// Status 1 is what the settings view reports as paired, and bus type 2 comes back there as
// BusType. The default limit of 40 is longer than any name used with it here, so a name is cut
// only where a test passes a smaller limit.
sim::HostSlot paired(std::string name, uint8_t maxName = 40) {
  sim::HostSlot slot;
  slot.status = 1;
  slot.busType = 2;
  slot.name = std::move(name);
  slot.maxNameLength = maxName;
  return slot;
}

TEST(HostsInfoInterfaceNoFeature, AnEmptyFeatureGivesNoInterface) {
  EXPECT_FALSE(QBHostsInfoInterface::initWithFeatureObject(nullptr, marked));
  // Both arguments are null here, and the exception wins over the empty result: the lookup is
  // required even when there is no feature.
  EXPECT_THROW(QBHostsInfoInterface::initWithFeatureObject(nullptr, nullptr), std::invalid_argument);
}

TEST_F(HostsInfoInterface, NamesAreWrittenInChunksAndCutAtAWholeCharacter) {
  struct Case {
    const char* what;
    std::string name;
    uint8_t max;
    std::string stored;
    std::vector<int> offsets;
  } cases[] = {
      {"14 bytes: one chunk", "fourteen-bytes", 40, "fourteen-bytes", {0}},
      {"15 bytes: two chunks", "fifteen-bytes!!", 40, "fifteen-bytes!!", {0, 14}},
      {"cut to the slot's maximum", "a-rather-long-host-name", 10, "a-rather-l", {0}},
      // "Zürich" is 7 bytes: a limit of 2 would end inside the ü, so one byte stays.
      {"cut before a character the limit splits", "Z\xC3\xBCrich", 2, "Z", {0}},
      {"a character that fits whole stays", "Z\xC3\xBCrich", 3, "Z\xC3\xBC", {0}},
      // Three 4-byte characters, limit 14 ends inside the fourth: 12 bytes stay.
      {"a cut at the chunk edge", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 14,
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", {0}},
      {"an empty name writes nothing", "", 40, "ol", {}},
      {"a first character longer than the limit writes nothing", "\xC3\xBC", 1, "ol", {}},
  };
  // One interface serves all the cases although the limit changes from 40 down to 1, so the limit
  // has to come from the device at each write and not be remembered from creation.
  interfaceFor({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // "ol" is unlike any name the cases write, so finding it afterwards means that the slot was
    // left alone.
    hosts_->change([&](sim::HostSlots& h) { h.slots = {paired("ol", c.max)}; });
    // Cleared for each case, or the offsets of earlier names would be counted with this one.
    writes_.change([](std::vector<int>& w) { w.clear(); });
    // True is expected for the last two cases as well, where nothing is sent: a name with nothing
    // left to write is no failure.
    EXPECT_TRUE(interface_->setNameForHostAtIndex(c.name, 0));
    EXPECT_EQ(storedName(0), c.stored);
    EXPECT_EQ(writes_.get(), c.offsets);
    if (!c.stored.empty()) {
      EXPECT_EQ(interface_->getNameForHostAtIndex(0), c.stored);
    }
  }
}

TEST_F(HostsInfoInterface, NamesAreReadChunkByChunkAndCheckedAsText) {
  // The first name fills one chunk exactly and the second needs one byte of another, the two sides
  // of the 14-byte edge. An empty name and one with the byte 0xFF, which UTF-8 never contains,
  // both give no name.
  auto& hosts = interfaceFor({paired("fourteen-bytes"), paired("fifteen-bytes!!"), paired(""),
                              paired(std::string("bad\xFF") + "name")});
  EXPECT_EQ(hosts.getNameForHostAtIndex(0), "fourteen-bytes");
  EXPECT_EQ(hosts.getNameForHostAtIndex(1), "fifteen-bytes!!");
  EXPECT_EQ(hosts.getNameForHostAtIndex(2), std::nullopt);
  EXPECT_EQ(hosts.getNameForHostAtIndex(3), std::nullopt);
  EXPECT_EQ(hosts.getNameForHostAtIndex(9), std::nullopt);  // no such slot
  // A slot the device does not describe is not written to, and that is no success.
  EXPECT_FALSE(hosts.setNameForHostAtIndex("x", 9));
}

TEST_F(HostsInfoInterface, OperatingSystemVersionsReadAndWritten) {
  // The patch number appears only when it is not 0 (12.0 but 10.22.3), while a minor number of 0
  // is kept. With major and minor both 0 the text is empty even though the patch is 5, and the
  // type is still reported.
  struct Case {
    uint8_t type, major;
    uint16_t minor, patch;
    std::string text;
  } cases[] = {
      {6, 12, 0, 0, "12.0"},
      {1, 10, 22, 3, "10.22.3"},
      {3, 0, 0, 5, ""},
  };
  auto& hosts = interfaceFor({paired("a")});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    hosts_->change([&](sim::HostSlots& h) {
      h.slots[0].osType = c.type;
      h.slots[0].osMajor = c.major;
      h.slots[0].osMinor = c.minor;
      h.slots[0].osPatch = c.patch;
    });
    // 99 is none of the types in the table, so a call that left the variable untouched would show.
    unsigned type = 99;
    EXPECT_EQ(hosts.getOSVersionAndTypeForHostAtIndex(&type, 0), c.text);
    EXPECT_EQ(type, c.type);
  }
  unsigned type = 99;
  EXPECT_EQ(hosts.getOSVersionAndTypeForHostAtIndex(&type, 5), std::nullopt);
  // For a slot that does not exist the type is set to 0, not left at 99.
  EXPECT_EQ(type, 0u);

  EXPECT_TRUE(hosts.setOSVersionAndTypeForHostAtIndex("14.2.1", 6, 0));
  const sim::HostSlot slot = hosts_->get().slots[0];
  EXPECT_EQ(slot.osType, 6);
  EXPECT_EQ(slot.osMajor, 14);
  EXPECT_EQ(slot.osMinor, 2);
  EXPECT_EQ(slot.osPatch, 1);
  EXPECT_TRUE(hosts.setOSVersionAndTypeForHostAtIndex("13", 6, 0));
  // The missing parts of "13" were written as 0. Had the patch of 1 from "14.2.1" stayed, this
  // would read 13.0.1. A null type pointer is accepted when only the text is wanted.
  EXPECT_EQ(hosts.getOSVersionAndTypeForHostAtIndex(nullptr, 0), "13.0");
}

TEST_F(HostsInfoInterface, SettingsViewWithThisComputerAsTheCurrentHost) {
  sim::HostSlot other = paired("office-pc");
  other.osType = 1;
  other.osMajor = 10;
  sim::HostSlot self = paired("stored-name");
  // Type 6 and version 13 differ from the kind 3 and "6.1" passed in below, so stored values
  // cannot pass for those of this computer.
  self.osType = 6;
  self.osMajor = 13;
  auto& hosts = interfaceFor({other, self, sim::HostSlot{}}, 1);

  // The unpaired third slot counts as a host too, and the index of the current host starts from 0.
  EXPECT_EQ(hosts.featureInfo(), (plist::Dictionary{{"HostCount", 3}, {"CurrentHostIndex", 1}}));
  const auto view = hosts.hostInformationSettings(HostSystem{3, "6.1"});
  ASSERT_TRUE(view);
  ASSERT_EQ(view->size(), 3u);
  const auto& first = *(*view)[0].asDict();
  EXPECT_EQ(first.getString("Name"), "office-pc");
  EXPECT_EQ(first.getString("OSName"), "<Platform_Windows>");
  EXPECT_EQ(first.getString("OSVersion"), "10.0");
  EXPECT_TRUE(first.getBool("HostIsPaired"));
  EXPECT_FALSE(first.getBool("IsCurrentHost"));
  EXPECT_EQ(first.getInteger("BusType"), 2);
  // The length of the name in bytes: "office-pc" has 9.
  EXPECT_EQ(first.getInteger("NameLength"), 9);
  // The current host reports this computer whatever the slot stores.
  const auto& current = *(*view)[1].asDict();
  EXPECT_TRUE(current.getBool("IsCurrentHost"));
  EXPECT_EQ(current.getInteger("OSKind"), 3);
  EXPECT_EQ(current.getString("OSName"), "<Platform_Linux>");
  EXPECT_EQ(current.getString("OSVersion"), "6.1");
  // Only the operating system is replaced for the current host; its name is still the one in the
  // slot.
  EXPECT_EQ(current.getString("Name"), "stored-name");
  const auto& empty = *(*view)[2].asDict();
  EXPECT_FALSE(empty.getBool("HostIsPaired"));
  // A slot without a name leaves the key out instead of holding an empty string.
  EXPECT_FALSE(empty.contains("Name"));
  EXPECT_EQ(empty.getString("OSName"), "<Platform_Unknown>");

  hosts_->change([](sim::HostSlots& h) { h.slots.clear(); });
  // Without slots there is no view at all, which callers can tell from an empty list.
  EXPECT_EQ(hosts.hostInformationSettings(HostSystem{3, "6.1"}), std::nullopt);
}

TEST_F(HostsInfoInterface, MoveDeleteAndDescriptor) {
  auto& hosts = interfaceFor({paired("first"), paired("second")});
  EXPECT_TRUE(hosts.moveHostFromIndexToIndex(0, 1));
  // Moving host 0 to place 1 shifts the other one up, so the deletion that follows hits "second".
  EXPECT_EQ(storedName(0), "second");
  EXPECT_TRUE(hosts.deleteHostAtIndex(0));
  EXPECT_EQ(hosts_->get().slots[0].status, 0);
  EXPECT_FALSE(hosts.moveHostFromIndexToIndex(0, 7));
  const auto page = hosts.dataForDescriptorAtHostIndexPageIndex(1, 0);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->size(), 16u);
  EXPECT_EQ((*page)[0], 1);  // the echoed host comes first
  EXPECT_EQ(hosts.dataForDescriptorAtHostIndexPageIndex(4, 0), std::nullopt);
}

TEST(OSNames, TableOfTypes) {
  const device_strings::Lookup keys = [](const std::string& key) { return key; };
  const char* names[] = {"Platform_Unknown", "Platform_Windows", "Platform_WinEmb", "Platform_Linux",
                         "Platform_Chrome",  "Platform_Android", "Platform_MacOS",  "Platform_IOS"};
  // The position in names is the kind. 8 is the first number past the table and gives an empty
  // string, not the "Platform_Unknown" of kind 0.
  for (unsigned kind = 0; kind < 8; ++kind)
    EXPECT_EQ(QBHostsInfoInterface::OSNameStringForOSKind(kind, keys), names[kind]);
  EXPECT_EQ(QBHostsInfoInterface::OSNameStringForOSKind(8, keys), "");
  // Kind 1 is known, but without a translation the result is empty and the key is not shown in its
  // place.
  EXPECT_EQ(QBHostsInfoInterface::OSNameStringForOSKind(1, agent_testing::noTranslations()), "");
}

}  // namespace
}  // namespace agent_testing
