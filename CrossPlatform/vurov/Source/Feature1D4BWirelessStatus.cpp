#include "CrossPlatform/vurov/Source/Feature1D4BWirelessStatus.h"

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {

void Feature1D4BWirelessStatus::onFeatureReport(int /*function*/, const std::vector<Byte>& payload) {
  VUROV_TRACE("Feature1D4BWirelessStatus", 2, "Feature1D4BWirelessStatus::onFeatureReport");
  if (payload.size() < 3) {
    feature_frame::fail(ErrorCode::CommandResponseTooShort);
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

VUROV_FEATURE_REGISTRATION(1D4B, IFeature1D4BWirelessStatus, Feature1D4BWirelessStatus)

}  // namespace vurov
