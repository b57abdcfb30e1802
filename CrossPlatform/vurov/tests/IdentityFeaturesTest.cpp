// Device name and type (0x0005), crypto identifier (0x0021) and configuration change
// (0x0020) against the simulated device over the HID layer.

#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Feature0005DeviceNameType.h"
#include "CrossPlatform/vurov/Source/Feature0020ConfigChange.h"
#include "CrossPlatform/vurov/Source/Feature0021CryptoIdentifier.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/IdentityFeatures.h"

namespace vurov::testing {
namespace {

using Name = IFeature0005DeviceNameType;

class IdentityFeaturesTest : public FeatureRig {
 protected:
  std::shared_ptr<Name> nameOn(const std::string& name, uint8_t type = 3, uint8_t reportId = 0x11) {
    deviceWith({sim::deviceNameTypeFeature(name, type)}, reportId);
    return featureOf<Name>(0x0005);
  }
};

TEST_F(IdentityFeaturesTest, NameIsReadInChunksAsTheDeviceSendsThem) {
  const std::string name = "Corvane Wireless Mouse M1";  // 25 bytes
  struct Case {
    uint8_t reportId;
    std::vector<std::string> wire;
  } cases[] = {
      {0x11, {"0 ", "1 ", "1 10"}},
      // Short reports: three bytes a chunk, none of them lost.
      {0x10, {"0 ", "1 ", "1 03", "1 06", "1 09", "1 0C", "1 0F", "1 12", "1 15", "1 18"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reportId);
    auto feature = nameOn(name, 3, c.reportId);
    ASSERT_TRUE(feature);
    const size_t from = mark();
    std::string read = "old";
    ASSERT_TRUE(feature->GetDeviceName(&read)) << errstring();
    EXPECT_EQ(read, name);
    EXPECT_EQ(requests(from), c.wire);
    // Answered from the feature cache the second time.
    const size_t again = mark();
    ASSERT_TRUE(feature->GetDeviceName(&read));
    EXPECT_EQ(read, name);
    EXPECT_TRUE(requests(again).empty());
    release(served);
  }
}

TEST_F(IdentityFeaturesTest, ChunkIsThePayloadAsSent) {
  auto feature = nameOn("ABCDEFGHIJKLMNOPQRSTUV", 3, 0x10);
  ASSERT_TRUE(feature);
  std::vector<Byte> chunk;
  ASSERT_TRUE(feature->GetDeviceName(Byte{4}, &chunk));
  EXPECT_EQ(chunk, (std::vector<Byte>{'E', 'F', 'G'}));  // a 7-byte answer gives a 3-byte payload
}

TEST_F(IdentityFeaturesTest, NameEndsAtItsFirstZeroByteAndLengthZeroSendsOneRequest) {
  struct Case {
    std::string onDevice;
    std::string name;
    size_t requests;
  } cases[] = {
      {std::string("AB\0\0\0\0", 6), "AB", 2},
      {"", "", 1},
      {std::string(255, 'x'), std::string(255, 'x'), 1 + 16},
  };
  for (const auto& c : cases) {
    auto feature = nameOn(c.onDevice);
    ASSERT_TRUE(feature);
    const size_t from = mark();
    std::string read = "old";
    ASSERT_TRUE(feature->GetDeviceName(&read)) << errstring();
    EXPECT_EQ(read, c.name);
    EXPECT_EQ(requests(from).size(), c.requests);
    EXPECT_TRUE(feature->GetDeviceName(static_cast<std::string*>(nullptr)));
    release(served);
  }
}

TEST_F(IdentityFeaturesTest, FailedOrEmptyChunkLeavesTheCallersName) {
  struct Case {
    sim::Answer third;
    ErrorCode code;
  } cases[] = {{sim::vextor::Error::HwError, ErrorCode::Vxr20HwError}};
  for (const auto& c : cases) {
    auto feature = sim::deviceNameTypeFeature(std::string(40, 'n'), 3);
    auto chunks = feature.functions[1];
    feature.functions[1] = [chunks, c](const sim::FunctionCall& call) -> sim::Answer {
      return call.param(0) >= 32 ? c.third : chunks(call);
    };
    deviceWith({feature});
    auto names = featureOf<Name>(0x0005);
    const size_t from = mark();
    std::string read = "old";
    EXPECT_FALSE(names->GetDeviceName(&read));
    EXPECT_EQ(errcode, c.code);
    EXPECT_EQ(read, "old");
    EXPECT_EQ(requests(from).size(), 4u);  // length and three chunks
  }
}

// An empty chunk never reaches the name's reader from the device: an answer fills at least
// its report's payload (3 bytes in a short report, 16 in a long one), so an empty answer
// reads as zero bytes and the name ends there, without NameTruncated.
TEST_F(IdentityFeaturesTest, AnEmptyChunkAnswerReadsAsZerosAndEndsTheName) {
  struct Case {
    uint8_t reportId;
    std::string name;
    size_t requests;
  } cases[] = {
      {0x11, std::string(32, 'n'), 1 + 3},   // 16 bytes a chunk: the third answer is empty
      {0x10, std::string(33, 'n'), 1 + 14},  // 3 bytes a chunk: empty from the twelfth on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reportId);
    auto feature = sim::deviceNameTypeFeature(std::string(40, 'n'), 3);
    auto chunks = feature.functions[1];
    feature.functions[1] = [chunks](const sim::FunctionCall& call) -> sim::Answer {
      return call.param(0) >= 32 ? sim::Answer(sim::Bytes{}) : chunks(call);
    };
    deviceWith({feature}, c.reportId);
    auto names = featureOf<Name>(0x0005);
    const size_t from = mark();
    std::string read = "old";
    ASSERT_TRUE(names->GetDeviceName(&read)) << errstring();
    EXPECT_EQ(read, c.name);
    EXPECT_EQ(requests(from).size(), c.requests);
    release(served);
  }
}

TEST_F(IdentityFeaturesTest, TypeByteIsWidenedWithoutSign) {
  struct Case {
    uint8_t type;
    const char* name;
  } cases[] = {{0, "Keyboard"}, {3, "Mouse"}, {7, "Receiver"}, {8, "Unknown"}, {0x80, "Unknown"}};
  for (const auto& c : cases) {
    auto feature = nameOn("n", c.type);
    ASSERT_TRUE(feature);
    Byte byte = 0;
    Name::Type type{};
    ASSERT_TRUE(feature->GetDeviceType(&byte));
    ASSERT_TRUE(feature->GetDeviceType(type));
    EXPECT_EQ(byte, c.type);
    EXPECT_EQ(static_cast<uint32_t>(type), c.type);
    EXPECT_STREQ(Name::TypeName(type), c.name);
    release(served);
  }
}

// ---- 0x0021 ----------------------------------------------------------------------------

class RegenEvents : public Recorder<IIFeature0021CryptoIdentifier::RegenDetect> {
 public:
  void onRegenerateIdentifier(unsigned swid) override { log.add("regen " + std::to_string(swid)); }
};

TEST_F(IdentityFeaturesTest, IdentifierIsBothHalvesAndRegenerates) {
  sim::CryptoIdentifier id{};
  for (size_t i = 0; i < id.size(); ++i) id[i] = static_cast<uint8_t>(0xA0 + i);
  auto state = std::make_shared<sim::CryptoIdentifierState>(id);
  deviceWith({sim::cryptoIdentifierFeature(state)});
  auto crypto = featureOf<IFeature0021CryptoIdentifier>(0x0021);
  ASSERT_TRUE(crypto);
  std::vector<unsigned char> read(40, 0x55);
  const size_t from = mark();
  ASSERT_TRUE(crypto->GetIdentifier(read)) << errstring();
  EXPECT_EQ(read, std::vector<unsigned char>(id.begin(), id.end()));
  EXPECT_EQ(requests(from), (std::vector<std::string>{"0 ", "1 "}));
  ASSERT_TRUE(crypto->RegenerateIdentifier());
  EXPECT_EQ(state->regenerations.get(), 1);
  ASSERT_TRUE(crypto->GetIdentifier(read));
  EXPECT_EQ(read[0], 0xA1);
  EXPECT_EQ(read[31], 0xA0 + 32);
}

TEST_F(IdentityFeaturesTest, ShortIdentifierAnswerStopsAfterTheFirstHalf) {
  deviceWith({sim::cryptoIdentifierFeature(std::make_shared<sim::CryptoIdentifierState>(sim::CryptoIdentifier{}))},
             0x10);
  auto crypto = featureOf<IFeature0021CryptoIdentifier>(0x0021);
  ASSERT_TRUE(crypto);
  std::vector<unsigned char> read{1, 2, 3};
  const size_t from = mark();
  EXPECT_FALSE(crypto->GetIdentifier(read));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseTooShort);
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(requests(from), std::vector<std::string>{"0 "});
}

TEST_F(IdentityFeaturesTest, AnotherProgramsRegenerationIsPublished) {
  deviceWith({sim::cryptoIdentifierFeature(std::make_shared<sim::CryptoIdentifierState>(sim::CryptoIdentifier{}))});
  auto crypto = featureOf<IFeature0021CryptoIdentifier>(0x0021);
  ASSERT_TRUE(crypto);
  RegenEvents events;
  events.listenTo(crypto);
  notify(0x0021, 0, {1, 2, 3}, 5);  // another program's read: nothing
  notify(0x0021, 2, {}, 5);
  notify(0x0021, 2, {}, 3);
  EXPECT_EQ(events.log.waitFor(2), (std::vector<std::string>{"regen 5", "regen 3"}));
}

// ---- 0x0020 ----------------------------------------------------------------------------

class CookieEvents : public Recorder<IIFeature0020ConfigChange::ConfigReport> {
 public:
  void onCookieSet(unsigned swid, unsigned short cookie) override {
    log.add("cookie " + std::to_string(swid) + " " + std::to_string(cookie));
  }
};

TEST_F(IdentityFeaturesTest, CookieBlockingFormsAndAnotherProgramsCookie) {
  deviceWith({});
  auto cookies = featureOf<IFeature0020ConfigChange>(0x0020);
  ASSERT_TRUE(cookies);
  const size_t from = mark();
  ASSERT_TRUE(cookies->SetConfigurationComplete(0x1234));
  unsigned short read = 0;
  ASSERT_TRUE(cookies->GetConfigurationCookie(&read));
  EXPECT_EQ(read, 0x1234);
  EXPECT_EQ(get_and_catch(cookies->GetCookie()).cookie, 0x1234);
  EXPECT_EQ(requests(from, true), (std::vector<std::string>{"10 1 1234", "10 0 ", "10 0 "}));

  CookieEvents events;
  events.listenTo(cookies);
  notify(0x0020, 0, {0xAB, 0xCD}, 3);  // another program's read: nothing
  notify(0x0020, 1, {0x00, 0x05}, 3);
  EXPECT_EQ(events.log.waitFor(1), std::vector<std::string>{"cookie 3 5"});
}

}  // namespace
}  // namespace vurov::testing
