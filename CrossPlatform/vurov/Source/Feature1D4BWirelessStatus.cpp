#include "CrossPlatform/vurov/Source/Feature1D4BWirelessStatus.h"

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

bool inclusion = false;

}  // namespace

void Feature1D4BWirelessStatus::onFeatureReport(int /*function*/, const std::vector<Byte>& payload) {
  VUROV_TRACE("Feature1D4BWirelessStatus", 2, "Feature1D4BWirelessStatus::onFeatureReport");
  if (payload.size() < 3) {
    errcode = ErrorCode::CommandResponseTooShort;
    errcode_str = nullptr;
    errcode_sys = 0;
    return;
  }
  const bool reconnect = payload[0] == 1;
  const bool config_needed = payload[1] == 1;
  const bool powerswitch = payload[2] == 1;
  IFeature1D4BWirelessStatus::produce(
      [reconnect, config_needed, powerswitch](IIFeature1D4BWirelessStatus::Report* subscriber) {
        subscriber->onWirelessStatusEvent(reconnect, config_needed, powerswitch);
      },
      "Feature1D4BWirelessStatus::Report::onWirelessStatusEvent");
}

IFeatureForceInclusion1D4B::IFeatureForceInclusion1D4B() {
  if (!inclusion) inclusion = true;
}

namespace {

[[maybe_unused]] const bool registered = [] {
  inclusion = true;
  Feature::FeatureFactory::register_feature(typeid(IFeature1D4BWirelessStatus), 0x1D4B,
                                            &FeatureCreator<Feature1D4BWirelessStatus>::create_feature,
                                            FeatureProtocol::Vxr20);
  return true;
}();

}  // namespace
}  // namespace vurov
