#include <gtest/gtest.h>

#include "CrossPlatform/vurov/Source/Configuration.h"

namespace vurov {
namespace {

TEST(Configuration, ItemsNeverSetReadFalse) {
  Configuration config;
  for (int item = 0; item <= 13; ++item) EXPECT_FALSE(config.get(static_cast<ConfigItem>(item))) << item;
  config.set(ConfigItem::Usb, true);
  EXPECT_TRUE(config.get(ConfigItem::Usb));
  config.set(ConfigItem::Usb, false);
  EXPECT_FALSE(config.get(ConfigItem::Usb));
}

TEST(Configuration, CopyTakesTheItemsButNotThePellarDevices) {
  auto original = std::make_shared<Configuration>();
  original->set(ConfigItem::Tavrin, true);
  original->add_pellar_device(0xAB12, PellarDevice{0xFF43, 1, {0x11}, true, 32});
  Configuration copy(original);
  EXPECT_TRUE(copy.get(ConfigItem::Tavrin));
  EXPECT_TRUE(copy.get_pellar_devices().empty());
  copy.set(ConfigItem::Tavrin, false);
  EXPECT_TRUE(original->get(ConfigItem::Tavrin));
}

TEST(Configuration, APellarRecordReplacesTheWholeRecordOfItsProductId) {
  Configuration config;
  config.add_pellar_device(0xAB12, PellarDevice{0xFF43, 1, {0x11, 0x22}, true, 32});
  config.add_pellar_device(0xAB12, PellarDevice{0xFF00, 0, {}, false, 64});
  const auto devices = config.get_pellar_devices();
  ASSERT_EQ(devices.size(), 1u);
  const PellarDevice& record = devices.at(0xAB12);
  EXPECT_EQ(record.usage_page, 0xFF00u);
  EXPECT_EQ(record.usage, 0u);
  EXPECT_TRUE(record.header.empty());
  EXPECT_FALSE(record.transport_flag);
  EXPECT_EQ(record.packet_size, 64u);
}

}  // namespace
}  // namespace vurov
