// Every device feature class is registered under its id and its object interface, so
// that the factory creates it for a device's feature table and a typed lookup finds it.

#include <gtest/gtest.h>

#include <typeindex>

#include "CrossPlatform/vurov/tests/FeatureRegistrationCheck.h"
#include "CrossPlatform/vurov/Source/Feature0005DeviceNameType.h"
#include "CrossPlatform/vurov/Source/Feature0020ConfigChange.h"
#include "CrossPlatform/vurov/Source/Feature0021CryptoIdentifier.h"
#include "CrossPlatform/vurov/Source/Feature1000BatteryUnifiedLeveStatus.h"
#include "CrossPlatform/vurov/Source/Feature1004UnifiedBattery.h"
#include "CrossPlatform/vurov/Source/Feature1300LEDControl.h"
#include "CrossPlatform/vurov/Source/Feature1814ChangeHost.h"
#include "CrossPlatform/vurov/Source/Feature1815HostsInfos.h"
#include "CrossPlatform/vurov/Source/Feature1981KeyboardBacklight.h"
#include "CrossPlatform/vurov/Source/Feature1982Backlight.h"
#include "CrossPlatform/vurov/Source/Feature1B04DivertedControls.h"
#include "CrossPlatform/vurov/Source/Feature1D4BWirelessStatus.h"

namespace vurov {
namespace {

using testing::expectRegistered;

TEST(FeatureRegistration, EachClassUnderItsIdAndObjectInterface) {
  expectRegistered<IFeature0005DeviceNameType, Feature0005DeviceNameType>(0x0005);
  expectRegistered<IFeature0020ConfigChange, Feature0020ConfigChange>(0x0020);
  expectRegistered<IFeature0021CryptoIdentifier, Feature0021CryptoIdentifier>(0x0021);
  expectRegistered<IFeature1000BatteryUnifiedLevelStatus, Feature1000BatteryUnifiedLeveStatus>(0x1000);
  expectRegistered<IFeature1004UnifiedBattery, Feature1004UnifiedBattery>(0x1004);
  expectRegistered<IFeature1300LEDControl, Feature1300LEDControl>(0x1300);
  expectRegistered<IFeature1814ChangeHost, Feature1814ChangeHost>(0x1814);
  expectRegistered<IFeature1815HostsInfos, Feature1815HostsInfos>(0x1815);
  expectRegistered<IFeature1981KeyboardBacklight, Feature1981KeyboardBacklight>(0x1981);
  expectRegistered<IFeature1982Backlight, Feature1982Backlight>(0x1982);
  expectRegistered<IFeature1B04SpecialKeys, Feature1B04SpecialKeys>(0x1B04);
  expectRegistered<IFeature1D4BWirelessStatus, Feature1D4BWirelessStatus>(0x1D4B);
}

}  // namespace
}  // namespace vurov
