#pragma once
// The agent's services as the feature-implementation tests see them: idle time set by the
// test, notices and analytics journalled.

#include <string>
#include <vector>

#include "Mac/Daemon/features/QBFeatureServices.h"

namespace agent_testing {

class RecordingFeatureServices : public QBFeatureServices {
 public:
  double idle = 0;
  bool handleNotices = true;
  std::vector<QBFeatureNotice> notices;
  std::vector<plist::Dictionary> batteryAnalytics;
  std::vector<std::uint32_t> travexedOut;

  double secondsIdle() override { return idle; }
  bool postNotice(const QBFeatureNotice& notice) override {
    notices.push_back(notice);
    return handleNotices;
  }
  void batteryChangeStatusForDeviceUnitDictionary(std::uint32_t, std::uint32_t, const plist::Dictionary& data) override {
    batteryAnalytics.push_back(data);
  }
  void deviceTravexedOut(std::uint32_t unitId) override { travexedOut.push_back(unitId); }
};

}  // namespace agent_testing
