#pragma once
// A dead band for ratcheted and free-spinning wheels: after a change of direction the
// first counts are swallowed, so a wheel that rocks back does not scroll backwards. Each
// direction has a counter of counts still to swallow; counts in one direction charge the
// other's counter (up to a cap) and spend their own; with time both counters relax toward
// a rest value. Wheels with fewer than 4 counts per ratchet are not filtered.

#include <cstdint>

namespace defaults {
class UserDefaults;
}
class QBWheelClock;

class QBWheelHysteresis {
 public:
  static constexpr const char* kFreespinKey = "com.corvane.tarsel.hysteresisFreespin";
  static constexpr const char* kRatchetKey = "com.corvane.tarsel.hysteresisRatchet";
  static constexpr const char* kTimeKey = "com.corvane.tarsel.hysteresisTime";
  static constexpr const char* kFreespinDamperKey = "com.corvane.tarsel.hysteresisFreespinDamper";
  static constexpr const char* kRatchetDamperKey = "com.corvane.tarsel.hysteresisRatchetDamper";

  // Follows the tuning keys of `tuning` and relaxes on `clock`; both outlive the filter.
  QBWheelHysteresis(const defaults::UserDefaults& tuning, const QBWheelClock& clock);

  // Applies the tuning keys again (a missing key gives the built-in value).
  void readPreferences();
  void setWheelMultiplier(int multiplier) { multiplier_ = multiplier; }
  void setFreewheelMode(bool freewheel) { freewheel_ = freewheel; }
  // The steps that pass.
  int filterWheelMotion(int steps);

  int positive() const { return positive_; }
  int negative() const { return negative_; }
  unsigned freespinSetting() const { return freespinSetting_; }
  unsigned ratchetSetting() const { return ratchetSetting_; }
  double timeSetting() const { return timeSetting_; }
  unsigned freespinMax() const { return freespinMax_; }
  unsigned ratchetMax() const { return ratchetMax_; }

 private:
  const defaults::UserDefaults& tuning_;
  const QBWheelClock& clock_;
  bool freewheel_ = false;
  int multiplier_ = 1;
  double timestamp_ = 0;  // uptime seconds of the last filtered movement
  int positive_ = 0;
  int negative_ = 0;
  unsigned freespinSetting_ = 4;
  unsigned ratchetSetting_ = 1;
  double timeSetting_ = 1.0;
  unsigned freespinMax_ = 4;
  unsigned ratchetMax_ = 1;
};
