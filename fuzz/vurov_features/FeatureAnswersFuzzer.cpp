// Arbitrary answers and notifications for every feature class of the device features:
// each operation of each feature is answered from the input (a report whose header echoes
// the request or not, of any length, or a failure), then the rest of the input arrives as
// notifications and other programs' answers for every feature, with a subscriber on every
// event. Input: pieces, each a length byte and that many bytes. The pieces answer the
// operations in a fixed order (length 0xFF: the request fails; bit 0 of a piece's first
// byte: the answer starts with the request's header, the rest is the payload; else the
// piece is the whole answer); the pieces left over are notifications, each the function
// and software id byte and the payload (software id 0: a notification, else another
// program's answer).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "fuzz/vurov_features/AnsweringDevice.h"

namespace {

using namespace vurov;
using namespace vurov::fuzzing;

void askEverything(const std::shared_ptr<IDevice>& owner) {
  unsigned u = 0;
  short s = 0;
  int i = 0;
  Byte b = 0;
  bool flag = false;
  std::string text;
  std::vector<Byte> bytes;
  std::vector<unsigned char> id;

  auto name = make<Feature0005DeviceNameType>(0x0005, owner);
  name->GetCount(&u);
  name->GetDeviceName(Byte{3}, &bytes);
  name->GetDeviceType(&b);
  IFeature0005DeviceNameType::Type type{};
  name->GetDeviceType(type);
  name->GetDeviceName(&text);

  auto cookie = make<Feature0020ConfigChange>(0x0020, owner);
  quietly(cookie->GetCookie());
  quietly(cookie->SetComplete(0x1234));
  unsigned short c = 0;
  cookie->GetConfigurationCookie(&c);
  cookie->SetConfigurationComplete(7);

  auto crypto = make<Feature0021CryptoIdentifier>(0x0021, owner);
  crypto->GetIdentifier(id);
  crypto->RegenerateIdentifier();

  auto level = make<Feature1000BatteryUnifiedLeveStatus>(0x1000, owner);
  level->GetBatteryLevelStatus(&s, &s, &s);
  level->GetBatteryCapability(&s, &s, &u, &u);

  auto unified = make<Feature1004UnifiedBattery>(0x1004, owner);
  IIFeature1004UnifiedBattery::SupportedLevels levels = 0;
  IIFeature1004UnifiedBattery::Capabilities caps = 0;
  IIFeature1004UnifiedBattery::BatteryLevel batteryLevel{};
  IIFeature1004UnifiedBattery::ChargingStatus charging = 0;
  IIFeature1004UnifiedBattery::ExternalPowerStatus power = 0;
  unified->GetCapabilities(&levels, &caps);
  unified->GetStatus(&u, &batteryLevel, &charging, &power);
  unified->ShowBatteryStatus();

  auto led = make<Feature1300LEDControl>(0x1300, owner);
  LEDInfo info;
  LEDState state{};
  LEDNvConfig nv{};
  led->GetLEDCount(i);
  led->GetLEDInfo(1, info);
  led->HasSWControl(flag);
  led->SetSWControl(true);
  led->GetLEDState(2, state);
  led->GetLEDStateAdditionalInfo(2, state, i, flag, i);
  led->SetLEDState(0, LEDState::On, 1, 2, 3, false);
  led->SetLEDState(0, LEDState::On, 1, 2, 3, true);
  led->GetNvConfig(0, nv);
  led->SetNvConfig(0, nv);
  quietly(led->SetLEDState_Async(1, LEDState::Blink, 0, 0, 0));

  auto change = make<Feature1814ChangeHost>(0x1814, owner);
  short cookies[16];
  short capacity = 16;
  change->GetHostInfo(&s, &s, &s);
  change->SetCurrentHost(1, true);
  change->SetCurrentHost(1, false);
  change->GetCookies(&capacity, cookies);
  change->SetCookie(1, 2);

  auto hosts = make<Feature1815HostsInfos>(0x1815, owner);
  hosts->GetFeatureInfos(&i, &s, &s);
  hosts->GetHostInfos(0, &s, &s, &s, &s, &s, &s);
  hosts->GetHostDescriptor(0, 0, &bytes);
  hosts->GetHostFriendlyName(0, 0, &bytes);
  hosts->SetHostFriendlyName(0, 0, std::vector<Byte>(20, 'x'));
  hosts->MoveHost(0, 1);
  hosts->DeleteHost(1);
  hosts->GetHostOSVersion(0, &s, &s, &u, &u, &u);
  hosts->SetHostOSVersion(0, 1, 2, 3, 4);
  hosts->GetHostFriendlyName(1, &text, false);
  hosts->GetHostFriendlyName(1, &text, true);

  auto keyboard = make<Feature1981KeyboardBacklight>(0x1981, owner);
  keyboard->GetBacklightDuration(&s);
  keyboard->SetBacklightDuration(300);

  auto light = make<Feature1982Backlight>(0x1982, owner);
  IIFeature1982Backlight::Configuration config;
  IIFeature1982Backlight::SupportedOptions supported;
  IIFeature1982Backlight::BacklightEffectList effects;
  light->GetBacklightConfig(&config, &supported, &effects);
  light->SetBacklightConfig(config, 255);
  light->GetBacklightInfo(&b, &b, &b, &b);
  light->SetBacklightEffect(1);

  auto keys = make<Feature1B04SpecialKeys>(0x1B04, owner);
  keys->GetCount(&u);
  keys->GetCtrlIdInfo(0, &u, &u, &b, &u, &u, &b, &b);
  keys->GetCtrlIdReporting(0xC3, &b, &u, &b);
  keys->SetCtrlIdReporting(0xC3, 3, 0, 0);
}

void notifyEverything(const std::shared_ptr<IDevice>& owner, Input& input) {
  std::vector<std::shared_ptr<Feature>> features;
  for (int id : {0x0005, 0x0020, 0x0021, 0x1000, 0x1004, 0x1300, 0x1814, 0x1815, 0x1981, 0x1982, 0x1B04, 0x1D4B})
    features.push_back(Feature::create_feature(id, 5, owner, FeatureProtocol::Vxr20));
  auto keys = std::dynamic_pointer_cast<IFeature1B04SpecialKeys>(features[10]);
  Listener<IIFeature0020ConfigChange::ConfigReport> l1(std::dynamic_pointer_cast<IFeature0020ConfigChange>(features[1]));
  Listener<IIFeature0021CryptoIdentifier::RegenDetect> l2(
      std::dynamic_pointer_cast<IFeature0021CryptoIdentifier>(features[2]));
  Listener<IIFeature1000BatteryUnifiedLevelStatus::Report> l3(
      std::dynamic_pointer_cast<IFeature1000BatteryUnifiedLevelStatus>(features[3]));
  Listener<IIFeature1004UnifiedBattery::BatteryStatus> l4(
      std::dynamic_pointer_cast<IFeature1004UnifiedBattery>(features[4]));
  Listener<IIFeature1814ChangeHost::CookieChange> l5(std::dynamic_pointer_cast<IFeature1814ChangeHost>(features[6]));
  Listener<IIFeature1981KeyboardBacklight::Report> l6(
      std::dynamic_pointer_cast<IFeature1981KeyboardBacklight>(features[8]));
  Listener<IIFeature1982Backlight::Report> l7(std::dynamic_pointer_cast<IFeature1982Backlight>(features[9]));
  Listener<IIFeature1B04SpecialKeys::KeyReport> l8(keys);
  Listener<IIFeature1B04SpecialKeys::RawXYReport> l9(keys);
  Listener<IIFeature1B04SpecialKeys::RawWheelReport> l10(keys);
  Listener<IIFeature1D4BWirelessStatus::Report> l11(std::dynamic_pointer_cast<IFeature1D4BWirelessStatus>(features[11]));
  deliverNotifications(features, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return answerFromInput(data, size, askEverything, notifyEverything);
}
