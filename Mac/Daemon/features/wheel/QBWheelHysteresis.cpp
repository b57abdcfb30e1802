/*
 * Swallows the first counts after a reversal by keeping one counter per direction. A movement
 * first lets both counters relax for the time since the last one, then charges the opposite
 * counter and pays off its own; what is left over passes. The wheel's mode and multiplier select
 * which rest value and cap apply, so they must be set before the movement they describe. No lock
 * is taken here.
 */
#include "Mac/Daemon/features/wheel/QBWheelHysteresis.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/features/wheel/QBWheelClock.h"
#include "Platform/defaults/UserDefaults.h"

namespace {
constexpr const char* kTag = "QBWheelHysteresis";
constexpr unsigned kDefaultFreespin = 4;
constexpr unsigned kDefaultRatchet = 1;
constexpr double kDefaultTime = 1.0;
// Wheels with fewer counts per ratchet pass unfiltered.
constexpr int kFilteredMultiplier = 4;
// Free spinning uses its own rest value and cap from this many counts per ratchet.
constexpr int kFreespinMultiplier = 8;

// Unset (0): the default; negative: 0; positive: the value.
unsigned countSetting(const defaults::UserDefaults& defaults, const char* key, unsigned unset) {
  const std::int64_t value = defaults.integerForKey(key, 0);
  if (value == 0) return unset;
  if (value < 0) return 0;
  // Clamped before narrowing, or a large setting would wrap to a small one.
  return static_cast<unsigned>(std::min<std::int64_t>(value, UINT_MAX));
}

// Unset (0): the setting; negative: twice the setting; positive: the smaller of the value
// and twice the setting.
unsigned damperSetting(const defaults::UserDefaults& defaults, const char* key, unsigned setting) {
  const std::int64_t value = defaults.integerForKey(key, 0);
  const unsigned twice = setting * 2;
  if (value == 0) return setting;
  if (value < 0) return twice;
  // With a setting of 4, a value of 6 gives 6 and a value of 20 gives 8.
  return std::min(static_cast<unsigned>(std::min<std::int64_t>(value, UINT_MAX)), twice);
}

// Moves `counter` toward `rest` by `relax` without passing it.
int relaxToward(int counter, int rest, long long relax) {
  // The sum is formed in long long, so even a huge `relax` cannot overflow before the clamp to
  // `rest`.
  if (counter < rest) return static_cast<int>(std::min<long long>(counter + relax, rest));
  return static_cast<int>(std::max<long long>(counter - relax, rest));
}
}  // namespace

QBWheelHysteresis::QBWheelHysteresis(const defaults::UserDefaults& tuning, const QBWheelClock& clock)
    : tuning_(tuning), clock_(clock) {
  readPreferences();
}

void QBWheelHysteresis::readPreferences() {
  const defaults::UserDefaults& defaults = tuning_;
  freespinSetting_ = countSetting(defaults, kFreespinKey, kDefaultFreespin);
  ratchetSetting_ = countSetting(defaults, kRatchetKey, kDefaultRatchet);
  const double time = defaults.doubleForKey(kTimeKey, 0);
  if (time == 0)
    timeSetting_ = kDefaultTime;
  else if (time > 0)
    timeSetting_ = time;
  else
    timeSetting_ = 0.0;  // negative, or not a number
  // The dampers are limited relative to the settings, so those must be read first.
  freespinMax_ = damperSetting(defaults, kFreespinDamperKey, freespinSetting_);
  ratchetMax_ = damperSetting(defaults, kRatchetDamperKey, ratchetSetting_);
}

int QBWheelHysteresis::filterWheelMotion(int steps) {
  // Returns before the timestamp is touched, so an empty report does not hold up the relaxation.
  if (steps == 0) return 0;
  if (multiplier_ < kFilteredMultiplier) return steps;
  const double now = clock_.upTimeInSeconds();
  const bool freespin = freewheel_ && multiplier_ >= kFreespinMultiplier;
  // Limited to what an int holds, since the counters are ints.
  const int rest = static_cast<int>(std::min<unsigned>(freespin ? freespinSetting_ : ratchetSetting_, INT_MAX));
  const int cap = static_cast<int>(std::min<unsigned>(freespin ? freespinMax_ : ratchetMax_, INT_MAX));

  const double elapsed = now - timestamp_;
  // With a time of 1.0, a pause of 2.5 s is 2 periods, so a counter at 0 with a rest of 4 rises to
  // 2. The timestamp starts at 0, so the first movement counts the whole up time as its pause.
  if (elapsed >= timeSetting_) {
    // A time setting of 0, or more periods than an int holds, relaxes fully.
    const double periods = timeSetting_ > 0 ? std::floor(elapsed / timeSetting_) : INFINITY;
    const long long relax = periods >= static_cast<double>(INT_MAX) ? LLONG_MAX / 2 : static_cast<long long>(periods);
    corv::trace(kTag, 4, "hysteresis period  time now=%f last=%f relax=%lld  negative=%d positive=%d", now, timestamp_,
                relax, negative_, positive_);
    negative_ = relaxToward(negative_, rest, relax);
    positive_ = relaxToward(positive_, rest, relax);
    corv::trace(kTag, 4, "hysteresis period  negative=%d positive=%d", negative_, positive_);
  }
  // Set on every filtered movement, even within a period, so steady motion with shorter gaps never
  // relaxes the counters.
  timestamp_ = now;
  corv::trace(kTag, 4, "hysteresis before... steps=%d negative=%d positive=%d", steps, negative_, positive_);
  if (steps > 0) {
    // With rest and cap 1 and both counters at 1, 3 steps leave negative at 1, spend the 1 in
    // positive and pass 2. A following -2 recharges positive to 1, spends negative and passes -1.
    negative_ = static_cast<int>(std::min<long long>(static_cast<long long>(negative_) + steps, cap));
    const int swallowed = std::min(positive_, steps);
    positive_ -= swallowed;
    steps -= swallowed;
  } else {
    positive_ = static_cast<int>(std::min<long long>(static_cast<long long>(positive_) - steps, cap));
    // Widened before negating, because the lowest int has no positive counterpart.
    const int swallowed = static_cast<int>(std::min<long long>(negative_, -static_cast<long long>(steps)));
    negative_ -= swallowed;
    steps += swallowed;
  }
  corv::trace(kTag, 4, "hysteresis after... steps=%d negative=%d positive=%d", steps, negative_, positive_);
  return steps;
}
