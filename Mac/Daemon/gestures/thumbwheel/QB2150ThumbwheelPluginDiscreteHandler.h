#pragma once
// The thumbwheel's handler for a plug-in task with virtual ratchets: the thumbwheel's
// movement becomes ratchet-like left and right steps, each one thumbwheel event of delta
// -1 or +1 for the plug-in host, at most `maxRatchets` per gesture (no limit when it is not
// positive); the gesture's end sends one stop event.

#include <string>

#include "Mac/Daemon/features/QBPluginHost.h"
#include "Mac/Daemon/gestures/QBGestureHandlerDiscreteBase.h"

class QB2150ThumbwheelPluginDiscreteHandler : public QBGestureHandlerDiscreteBase {
 public:
  static constexpr std::int32_t handlerID() { return 624; }
  static constexpr const char* kClassName = "QB2150ThumbwheelPluginDiscreteHandler";

  QB2150ThumbwheelPluginDiscreteHandler(GestureDevice* device, std::string taskName, int maxRatchets,
                                        int sensitivityFactorPercent);
  const char* className() const override { return kClassName; }

  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onLeftActionWithPreviousDirection(int previous) override;
  void onRightActionWithPreviousDirection(int previous) override;
  void onGestureEnded() override;

  const std::string& taskName() const { return taskName_; }
  bool inGesture() const { return inGesture_; }

 private:
  void sendStep(int delta);
  void send(QBPluginHost::GestureState state, int delta);

  std::string taskName_;
  bool inGesture_ = false;
};
