#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {
namespace {

template <class Enum>
std::string printed(int value) {
  std::ostringstream os;
  os << static_cast<Enum>(value);
  return os.str();
}

TEST(LibraryEnumsTest, NamesByValue) {
  const struct {
    const char* enumeration;
    int value;
    std::string (*print)(int);
    const char* name;
  } table[] = {
      {"ConfigItem", 0, &printed<ConfigItem>, "Bluetooth"},
      {"ConfigItem", 4, &printed<ConfigItem>, "Unknown"},
      {"ConfigItem", 11, &printed<ConfigItem>, "SystemCommandMutex"},
      {"ConfigItem", 12, &printed<ConfigItem>, "ResetPolicy2"},
      {"ConfigItem", 13, &printed<ConfigItem>, "Unknown"},
      {"ConfigItem", -1, &printed<ConfigItem>, "Unknown"},
      {"BusType", 0, &printed<BusType>, "USB"},
      {"BusType", 3, &printed<BusType>, "BLE"},
      {"BusType", 5, &printed<BusType>, "Accessory"},
      {"BusType", 6, &printed<BusType>, "Unknown"},
      {"BusType", -1, &printed<BusType>, "Unknown"},
      {"DeviceType", 0, &printed<DeviceType>, "Unknown"},
      {"DeviceType", 1, &printed<DeviceType>, "Keyboard"},
      {"DeviceType", 6, &printed<DeviceType>, "Unknown"},
      {"DeviceType", 13, &printed<DeviceType>, "IlluminationLight"},
      {"DeviceType", 14, &printed<DeviceType>, "Unknown"},
      {"ProtocolType", 0, &printed<ProtocolType>, "Unknown"},
      {"ProtocolType", 1, &printed<ProtocolType>, "Bluetooth"},
      {"ProtocolType", 7, &printed<ProtocolType>, "SominarHighReportRate"},
      {"ProtocolType", 16, &printed<ProtocolType>, "BleTorv"},
      {"ProtocolType", 17, &printed<ProtocolType>, "Unknown"},
      {"FeatureProtocol", 0, &printed<FeatureProtocol>, "Unknown Feature Protocol"},
      {"FeatureProtocol", 1, &printed<FeatureProtocol>, "Vextor 1.0"},
      {"FeatureProtocol", 2, &printed<FeatureProtocol>, "Vextor 2.0"},
      {"FeatureProtocol", 3, &printed<FeatureProtocol>, "Pellar++"},
      {"FeatureProtocol", 4, &printed<FeatureProtocol>, "Unknown Feature Protocol"},
      {"FeatureProtocol", -5, &printed<FeatureProtocol>, "Unknown Feature Protocol"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(c.print(c.value), c.name) << c.enumeration << " " << c.value;
  }
  EXPECT_STREQ(config_item_name(ConfigItem::IgnoreVxr20Busy), "IgnoreVxr20Busy");
  EXPECT_STREQ(device_type_name(DeviceType::Trackball), "Trackball");
  EXPECT_STREQ(protocol_type_name(ProtocolType::Vantrel2LLPM), "Vantrel2LLPM");
}

TEST(LibraryEnumsTest, ByteIsPrintedAsANumber) {
  const std::pair<Byte, const char*> table[] = {{0x1F, "31"}, {255, "255"}, {0, "0"}, {'A', "65"}};
  for (const auto& [byte, text] : table) {
    std::ostringstream os;
    os << byte;
    EXPECT_EQ(os.str(), text);
  }
}

}  // namespace
}  // namespace vurov
