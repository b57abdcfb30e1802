#pragma once
// The microphone muting of a test's action context: it records the toggles of task 241 and
// reaches no sound server.

#include <vector>

#include "Mac/Daemon/actions/MicrophoneMuting.h"

namespace agent_testing {

class RecordingMicrophoneMuting : public MicrophoneMuting {
 public:
  void toggle(bool deviceNoticeEnabled) override { toggles.push_back(deviceNoticeEnabled); }
  std::vector<bool> toggles;  // the device notice setting of each
};

}  // namespace agent_testing
