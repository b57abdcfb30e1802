#pragma once
// The agent's scrolling for a wheel diverted to it: a wheel movement in device counts
// passes the filters (hysteresis, ratchet detection, disturbance filter), becomes a speed
// in inches per second, goes through the wheel acceleration curve and leaves as one
// scroll event on the output the handler's wheel services made for it. Shift, as the
// services tell it, (or horizontalOnly) turns it horizontal.
// Main thread only; the last post's time and the smoothed speed are shared by every
// handler of the process.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "Mac/Daemon/features/wheel/QBWheelDisturbanceFilter.h"
#include "Mac/Daemon/features/wheel/QBWheelHysteresis.h"
#include "Mac/Daemon/features/wheel/QBWheelRatchetDetect.h"
#include "Mac/Daemon/features/wheel/WheelServices.h"

class QBWheelMouseHandler {
 public:
  using ScrollPost = WheelScrollPost;
  using ScrollSink = WheelScrollSink;

  static constexpr double kCountsPerInch = 54.0 / 7.0;
  static constexpr double kMinPeriod = 0.008;
  static constexpr double kMaxPeriod = 0.1;
  static constexpr double kSmoothing = 0.95;
  static constexpr std::array<double, 6> kXAccelerationCurve{0.0, 0.3, 0.6, 60.0, 120.0, -1.0};
  static constexpr std::array<double, 6> kYAccelerationCurve{1.0, 1.0, 12.0, 12.0, 6.0, -1.0};

  // init: no filters. The handler posts on an output of `services`', asks them about
  // Shift and reads their clock; they outlive the handler.
  explicit QBWheelMouseHandler(WheelServices& services);
  // initWithFilters: also the filters, which follow the tuning keys of `tuning` (it
  // outlives the handler).
  QBWheelMouseHandler(WheelServices& services, const defaults::UserDefaults& tuning);
  static std::unique_ptr<QBWheelMouseHandler> initWithFilters(WheelServices& services,
                                                              const defaults::UserDefaults& tuning) {
    return std::make_unique<QBWheelMouseHandler>(services, tuning);
  }
  void deInit();

  void OnMouseWheelWithPeriodDeltaVDeltaH(unsigned count, int deltaV, int deltaH);
  void postMouseWheelHorizontalAccelerateScrollphasePcountPnum(int wheel, int horizontal, bool accelerate,
                                                               int scrollphase, unsigned pcount, unsigned pnum);
  double screenIPSFromFingerIPSSmoothed(double wheelSpeed, double smoothed) const;
  static const std::array<double, 6>& getXAccelerationCurve() { return kXAccelerationCurve; }
  static const std::array<double, 6>& getYAccelerationCurve() { return kYAccelerationCurve; }

  void setWheelMultiplier(int multiplier);
  void setFreewheelMode(bool freewheel);
  void setNaturalScroll(bool natural) { naturalScroll_ = natural; }
  void setScrollingSpeed(double speed) { scrollingSpeed_ = speed; }
  void wheelDisturbance();

  int screenDPI() const { return screenDPI_; }
  void setScreenDPI(int dpi) { screenDPI_ = dpi; }
  bool accelerate() const { return accelerate_; }
  void setAccelerate(bool accelerate) { accelerate_ = accelerate; }
  bool horizontalOnly() const { return horizontalOnly_; }
  void setHorizontalOnly(bool horizontal) { horizontalOnly_ = horizontal; }
  bool forceWheelDisturbanceFilter() const { return forceWheelDisturbanceFilter_; }
  void setForceWheelDisturbanceFilter(bool force) { forceWheelDisturbanceFilter_ = force; }
  double yFixedLineFactor() const { return yFixedLineFactor_; }
  void setYFixedLineFactor(double factor) { yFixedLineFactor_ = factor; }

  QBWheelHysteresis* hysteresis() { return hysteresis_.get(); }
  QBWheelRatchetDetect* ratchetDetect() { return ratchetDetect_.get(); }
  QBWheelDisturbanceFilter* disturbanceFilter() { return disturbanceFilter_.get(); }

  // Replaces the output the services made (a test that looks at one handler's posts).
  void setScrollSink(ScrollSink sink) { sink_ = std::move(sink); }
  // The smoothed wheel speed the handlers over this one's services share.
  double smoothedSpeed() const;

 private:
  WheelServices& services_;
  std::unique_ptr<QBWheelHysteresis> hysteresis_;
  std::unique_ptr<QBWheelRatchetDetect> ratchetDetect_;
  std::unique_ptr<QBWheelDisturbanceFilter> disturbanceFilter_;
  bool naturalScroll_ = false;
  double scrollingSpeed_ = 0.5;
  bool freewheel_ = false;
  int multiplier_ = 1;
  bool accelerate_ = true;
  bool horizontalOnly_ = false;
  bool forceWheelDisturbanceFilter_ = false;
  int screenDPI_ = 100;
  double yFixedLineFactor_ = 1.0;
  ScrollSink sink_;
};
