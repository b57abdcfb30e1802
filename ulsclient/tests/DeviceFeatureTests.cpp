// The client's own feature classes, device friendly name (0x0007) and firmware properties
// (0x1F1F), against the simulated device over the HID layer.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/FirmwarePropertiesFeature.h"
#include "Simulator/FriendlyNameFeature.h"
#include "ulsclient/features/Feature0007DeviceFriendlyName.h"
#include "ulsclient/features/Feature1F1FFirmwareProperties.h"

namespace vurov::testing {
namespace {

using FriendlyName = IFeature0007DeviceFriendlyName;
using Properties = IFeature1F1FFirmwareProperties;

class DeviceFeatureTest : public FeatureRig {
 protected:
  std::shared_ptr<sim::Guarded<sim::FriendlyName>> names = std::make_shared<sim::Guarded<sim::FriendlyName>>();
  std::shared_ptr<sim::Guarded<sim::FirmwareProperties>> props =
      std::make_shared<sim::Guarded<sim::FirmwareProperties>>();

  std::shared_ptr<FriendlyName> friendlyName(uint8_t reportId = 0x11) {
    deviceWith({sim::friendlyNameFeature(names)}, reportId);
    return featureOf<FriendlyName>(0x0007);
  }
  std::shared_ptr<Properties> properties(uint8_t reportId = 0x11) {
    deviceWith({sim::firmwarePropertiesFeature(props)}, reportId);
    return featureOf<Properties>(0x1F1F);
  }
  void serveThreeProperties() {
    props->change([](sim::FirmwareProperties& s) {
      s.properties = {
          {"Sensitivity", 0x04, false, 1200, std::make_pair(100u, 4000u)},
          {"Gain", 0x94, true, sim::floatBits(1.5f), std::make_pair(sim::floatBits(0.5f), sim::floatBits(2.0f))},
          {"Timeout", 0x04, false, 30, std::nullopt},
      };
    });
  }
};

// ---- 0x0007 ----------------------------------------------------------------------------

TEST_F(DeviceFeatureTest, WholeNameIsReadInChunksOfFifteen) {
  struct Case {
    std::string name;
    std::string read;  // what the host assembles
    std::vector<std::string> wire;
  } cases[] = {
      {"", "", {"0 "}},
      {"Desk Mouse One", std::string("Desk Mouse One") + '\0', {"0 ", "1 "}},
      // Whole chunks: a 20-byte name reads as the 30 bytes of its two replies.
      {"Corvane Office Mouse", std::string("Corvane Office Mouse") + std::string(10, '\0'), {"0 ", "1 ", "1 0F"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    names->change([&](sim::FriendlyName& n) { n.name = c.name; });
    auto feature = friendlyName();
    ASSERT_TRUE(feature);
    const size_t from = mark();
    std::string read = "old";
    ASSERT_TRUE(feature->GetFriendlyName(&read)) << errstring();
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(requests(from), c.wire);
  }
}

TEST_F(DeviceFeatureTest, ReadingStopsAtAChunkThatStartsWithZero) {
  // The device counts 40 bytes but its name ends after 20: the third chunk starts with zero.
  names->change([](sim::FriendlyName& n) {
    n.name = std::string("Travel Keyboard K-20") + std::string(20, '\0');
    n.maxLength = 40;
  });
  auto feature = friendlyName();
  ASSERT_TRUE(feature);
  std::string read;
  const size_t from = mark();
  ASSERT_TRUE(feature->GetFriendlyName(&read));
  EXPECT_EQ(requests(from), (std::vector<std::string>{"0 ", "1 ", "1 0F", "1 1E"}));
  EXPECT_EQ(read, std::string("Travel Keyboard K-20") + std::string(10, '\0'));
}

TEST_F(DeviceFeatureTest, DefaultNameAndReset) {
  names->change([](sim::FriendlyName& n) {
    n.name = "Mine";
    n.defaultName = "Corvane M7";
  });
  auto feature = friendlyName();
  ASSERT_TRUE(feature);
  std::string read;
  const size_t from = mark();
  ASSERT_TRUE(feature->GetDefaultFriendlyName(&read));
  EXPECT_EQ(read.substr(0, 10), "Corvane M7");
  ASSERT_TRUE(feature->ResetFriendlyName());
  EXPECT_EQ(requests(from), (std::vector<std::string>{"0 ", "2 ", "4 "}));
  EXPECT_EQ(names->get().name, "Corvane M7");
  EXPECT_EQ(names->get().resets, 1);
}

std::string repeated(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST_F(DeviceFeatureTest, WholeNameIsCutToTheMaximumWithoutSplittingACharacter) {
  const std::string fifteenX = repeated("78", 15);  // "x" is 0x78
  struct Case {
    std::string name;
    uint8_t maxLength;
    std::vector<std::string> wire;  // after the length request; zero padding not shown
    std::string stored;
  } cases[] = {
      // abc and a two-byte character, four bytes allowed: the character is left out.
      {"abc\xC3\xA9", 4, {"3 00616263"}, "abc"},
      {std::string(40, 'x'), 32, {"3 00" + fifteenX, "3 0F" + fifteenX, "3 1E7878"}, std::string(32, 'x')},
      {"anything", 0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    names->change([&](sim::FriendlyName& n) {
      n = {};
      n.maxLength = c.maxLength;
    });
    auto feature = friendlyName();
    ASSERT_TRUE(feature);
    const size_t from = mark();
    ASSERT_TRUE(feature->SetFriendlyName(c.name)) << errstring();
    auto wire = requests(from);
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(wire.front(), "0 ");
    EXPECT_EQ(std::vector<std::string>(wire.begin() + 1, wire.end()), c.wire);
    EXPECT_EQ(names->get().name, c.stored);
  }
}

TEST_F(DeviceFeatureTest, ShortFriendlyNameRepliesFail) {
  names->change([](sim::FriendlyName& n) { n.name = "Short"; });
  auto feature = friendlyName(0x10);  // three payload bytes a reply
  ASSERT_TRUE(feature);
  uint16_t current = 99, maximum = 99, fallback = 99;
  ASSERT_TRUE(feature->GetFriendlyNameLen(&current, &maximum, &fallback));  // three bytes suffice
  EXPECT_EQ(current, 5);
  EXPECT_EQ(maximum, 32);
  EXPECT_EQ(fallback, 0);
  std::vector<Byte> chunk{7};
  EXPECT_FALSE(feature->GetFriendlyName(0, &chunk));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  EXPECT_EQ(chunk, std::vector<Byte>{7});
  std::string name = "kept";
  EXPECT_FALSE(feature->GetFriendlyName(&name));
  EXPECT_EQ(name, "");
}

// ---- 0x1F1F ----------------------------------------------------------------------------

TEST_F(DeviceFeatureTest, GetAllReadsNameThenInfoOfEveryProperty) {
  serveThreeProperties();
  auto feature = properties();
  ASSERT_TRUE(feature);
  const size_t from = mark();
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(feature->GetAll()) << errstring();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("props: 3\n"), std::string::npos) << printed;
  EXPECT_EQ(requests(from), (std::vector<std::string>{"0 ", "2 ", "1 ", "2 01", "1 01", "2 02", "1 02"}));
  ASSERT_EQ(feature->GetPropertyCount(), 3u);
  EXPECT_FALSE(feature->GetPropertyAt(3));
  EXPECT_EQ(feature->GetPropertyAt(1)->name(), std::string("Gain") + std::string(11, '\0'));
}

TEST_F(DeviceFeatureTest, DescriptorAndFlagsGiveTypeSizeFlagsAndRange) {
  serveThreeProperties();
  auto feature = properties();
  ASSERT_TRUE(feature && feature->GetAll());
  struct Case {
    unsigned index;
    bool isInt32, isFloat, readOnly, canPersist;
    int32_t value, minimum, maximum;
    float fvalue, fminimum, fmaximum;
  } cases[] = {
      {0, true, false, false, false, 1200, 100, 4000, 0, 0, 0},
      {1, false, true, true, true, 0, 0, 0, 1.5f, 0.5f, 2.0f},
      // No range from the device: the whole int32 range.
      {2, true, false, false, false, 30, INT32_MIN, INT32_MAX, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    auto p = feature->GetPropertyAt(c.index);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->dataSizeInBytes(), 4u);
    EXPECT_EQ(p->isInt32(), c.isInt32);
    EXPECT_EQ(p->isFloat(), c.isFloat);
    EXPECT_EQ(p->isReadOnly(), c.readOnly);
    EXPECT_EQ(p->canPersist(), c.canPersist);
    EXPECT_FALSE(p->subscribed());
    if (c.isInt32) {
      EXPECT_EQ(p->valueInt32(), c.value);
      EXPECT_EQ(p->minValueInt32(), c.minimum);
      EXPECT_EQ(p->maxValueInt32(), c.maximum);
    } else {
      EXPECT_EQ(p->valueFloat(), c.fvalue);
      EXPECT_EQ(p->minValueFloat(), c.fminimum);
      EXPECT_EQ(p->maxValueFloat(), c.fmaximum);
    }
  }
}

TEST_F(DeviceFeatureTest, ValuesTravelLittleEndian) {
  serveThreeProperties();
  auto feature = properties();
  ASSERT_TRUE(feature && feature->GetAll());
  auto sensitivity = feature->GetPropertyAt(0);
  const size_t from = mark();
  ASSERT_TRUE(sensitivity->setValueInt32(300));
  EXPECT_EQ(requests(from, true), (std::vector<std::string>{"11 4 00042C010000FF"}));
  EXPECT_EQ(props->get().properties[0].value, 300u);
  // The device holds its range: the value of its reply is what the property keeps.
  ASSERT_TRUE(sensitivity->setValueInt32(9000));
  EXPECT_EQ(sensitivity->valueInt32(), 4000);
  auto gain = feature->GetPropertyAt(1);
  props->change([](sim::FirmwareProperties& s) { s.properties[1].value = sim::floatBits(0.75f); });
  ASSERT_TRUE(feature->GetValue(gain.get()));
  EXPECT_EQ(gain->valueFloat(), 0.75f);
  ASSERT_TRUE(gain->subscribe());
  EXPECT_TRUE(props->get().properties[1].subscribed);
  ASSERT_TRUE(gain->unsubscribe());
  EXPECT_FALSE(props->get().properties[1].subscribed);
}

TEST_F(DeviceFeatureTest, RepliesThatAreShortOrForAnotherIndexFail) {
  serveThreeProperties();
  auto feature = properties();
  ASSERT_TRUE(feature && feature->GetAll());
  auto p = feature->GetPropertyAt(0);
  props->change([](sim::FirmwareProperties& s) {
    s.echoWrongIndex = true;
    s.properties[0].value = 77;
  });
  clear_last_error();
  EXPECT_FALSE(feature->GetValue(p.get()));
  EXPECT_FALSE(feature->GetInfo(p.get()));
  EXPECT_FALSE(p->subscribe());
  EXPECT_EQ(errcode, ErrorCode::Success);
  EXPECT_EQ(p->valueInt32(), 1200);
  const size_t from = mark();
  EXPECT_FALSE(feature->SetValue(nullptr));
  EXPECT_FALSE(feature->Subscribe(nullptr));
  EXPECT_TRUE(requests(from).empty());

  auto shortFeature = properties(0x10);
  ASSERT_TRUE(shortFeature);
  unsigned count = 0;
  ASSERT_TRUE(shortFeature->GetCount(&count));
  EXPECT_EQ(count, 3u);
  EXPECT_FALSE(shortFeature->GetAll());
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
}

class PropertyEvents : public Recorder<IFeature1F1FFirmwareProperty::Notification> {
 public:
  explicit PropertyEvents(std::string name) : name_(std::move(name)) {}
  void onPropertyChanged() override { log.add(name_); }

 private:
  std::string name_;
};

TEST_F(DeviceFeatureTest, ValueChangeEventsUpdateAndNotify) {
  serveThreeProperties();
  auto feature = properties();
  ASSERT_TRUE(feature);
  auto property = [&](unsigned i) { return std::dynamic_pointer_cast<Feature1F1FFirmwareProperty>(feature->GetPropertyAt(i)); };
  // Before the list is read, events find no property.
  notify(0x1F1F, 0, {0x00, 0x04, 0x05, 0x00, 0x00, 0x00, 0xFF});
  ASSERT_TRUE(feature->GetAll());
  EXPECT_EQ(property(0)->valueInt32(), 1200);
  PropertyEvents firstEvents("first"), secondEvents("second"), marks("mark");
  firstEvents.listenTo(property(0));
  secondEvents.listenTo(property(1));
  marks.listenTo(property(2));

  struct Case {
    const char* what;
    int function;
    std::vector<Byte> payload;
    size_t firstEvents, secondEvents;
    int32_t firstValue;
    float secondValue;
  } cases[] = {
      {"one record", 0, {0x00, 0x04, 0x2C, 0x01, 0x00, 0x00, 0xFF}, 1, 0, 300, 1.5f},
      {"two records", 0, {0x00, 0x04, 0x10, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x00, 0x80, 0x3F, 0xFF}, 2, 1, 16, 1.0f},
      {"unknown index first", 0, {0x09, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x05, 0x00, 0x00, 0x00}, 2, 1, 16, 1.0f},
      {"other function", 1, {0x00, 0x04, 0x08, 0x00, 0x00, 0x00, 0xFF}, 2, 1, 16, 1.0f},
  };
  size_t marked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    notify(0x1F1F, c.function, c.payload);
    // A record for property 2 comes after it: once that has arrived, so has the case's.
    notify(0x1F1F, 0, {0x02, 0x04, static_cast<Byte>(++marked), 0x00, 0x00, 0x00, 0xFF});
    ASSERT_EQ(marks.log.waitFor(marked).size(), marked);
    firstEvents.serial.drain();
    secondEvents.serial.drain();
    EXPECT_EQ(firstEvents.log.lines().size(), c.firstEvents);
    EXPECT_EQ(secondEvents.log.lines().size(), c.secondEvents);
    EXPECT_EQ(property(0)->valueInt32(), c.firstValue);
    EXPECT_EQ(property(1)->valueFloat(), c.secondValue);
    EXPECT_EQ(property(2)->valueInt32(), static_cast<int32_t>(marked));
  }
  // Reports reach the feature padded to their size; a record cut off by the end of a
  // payload is left undecoded.
  std::dynamic_pointer_cast<Feature1F1FFirmwareProperties>(feature)->onFeatureReport(0, {0x00, 0x04, 0x07, 0x00});
  EXPECT_EQ(property(0)->valueInt32(), 16);
}

}  // namespace
}  // namespace vurov::testing
