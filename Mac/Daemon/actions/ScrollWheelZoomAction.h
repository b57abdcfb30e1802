#pragma once
// Task 50: while the control is held, the wheel zooms instead of scrolling. The action takes
// the wheel's movements over (the high-resolution wheel's, else the ratchet wheel's) and
// turns them into the desktop's magnification gesture once they add up to a start
// threshold; over Photoshop it holds Alt instead and lets the wheel scroll finely, which
// Photoshop takes as zoom at the pointer.
//
// Press, release and every movement run on the main loop (the wheels hand their movements
// over there), so nothing here is shared between threads, and once the release gave the
// wheel back no movement reaches the action.

#include <cstdint>
#include <memory>
#include <string_view>

#include "CrossPlatform/GestureLibrary/LowPassFilter.h"
#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/features/QB2130FeatureImplementation.h"
#include "Mac/Daemon/features/hireswheel/QB2121FeatureImplementation.h"

namespace input {
class QBInjector;
}

class QBScrollWheelZoomAction : public QBPostingActionBase, public QB2121EventsProtocol, public QB2130EventsProtocol {
 public:
  static std::string_view className() { return "QBScrollWheelZoomAction"; }
  static bool isStateLess() { return false; }
  static bool canAutoRepeat() { return false; }

  explicit QBScrollWheelZoomAction(const ActionContext& context);
  ~QBScrollWheelZoomAction() override;

  void executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                     std::int32_t controlId) override;
  void executePhtoshopActionKeyPressWithData(const AssignmentData& data, QBDravikDevice* device, bool pressed,
                                             std::int32_t controlId);

  // The wheels' movements while the action holds them.
  void onWheelMovementPeriodDeltaVDeltaH(bool highResolution, std::uint32_t periods, int deltaV, int deltaH) override;
  void onRatchetSwitch(bool /*engaged*/) override {}
  void onWheelMovementDeltaVDeltaH(int deltaV, int deltaH) override;

  bool photoshopMode() const { return photoshopMode_; }
  bool gestureStarted() const { return gestureStarted_; }
  // Whether the action holds a wheel now.
  bool redirecting() const { return wheel2121_ || wheel2130_; }

 private:
  std::uint64_t timeInNanoseconds() const;
  void injectZoom(int state, unsigned swipeMask, double scale);
  void redirect(QBDravikDevice* device);
  void giveWheelBack();

  std::unique_ptr<input::QBInjector> injector_;
  gesture::LowPassFilter<double, 4, gesture::Identity<double>, gesture::WeightIncreasing> lowPassFilter_;
  std::int32_t sigmaY_ = 0;
  bool gestureStarted_ = false;
  bool photoshopMode_ = false;
  // The wheel held, and the device object that owns it (the wheel goes with the object).
  std::weak_ptr<QBDravikDevice> device_;
  bool deviceTracked_ = false;  // false: the object is not shared, the wheel is given back as is
  QB2121FeatureImplementation* wheel2121_ = nullptr;
  QB2130FeatureImplementation* wheel2130_ = nullptr;
};
