#pragma once
// One battery reading of a device: its scale of levels, the reading as a level and in
// percent, whether it charges, and when it was taken. QBBatteryModel is the plain data the
// settings window shares; QBBatteryState adds the rule that makes a reading valid.

#include <cstdint>
#include <optional>

struct QBBatteryModel {
  std::int64_t minLevel = 0;
  std::int64_t maxLevel = 0;
  std::int64_t chargeAsLevel = -2;    // -2: unknown
  std::int64_t chargeAsPercent = -1;  // -1: unknown
  bool isCharging = false;
  std::optional<double> timestamp;  // seconds since 1970; none when unknown
};

class QBBatteryState : public QBBatteryModel {
 public:
  QBBatteryState() = default;
  QBBatteryState(std::int64_t minimum, std::int64_t maximum) {
    minLevel = minimum;
    maxLevel = maximum;
  }

  // Stores the reading when it has a date, a level within 0..maximum (maximum not 0) and a
  // percent within 1..100; otherwise the reading is unknown (with the charging flag given).
  void update(std::optional<double> date, std::int64_t level, std::int64_t percent, bool charging);
  bool isValid() const { return chargeAsPercent >= 0; }
  void setUnknown() {
    chargeAsLevel = -2;
    chargeAsPercent = -1;
  }
  void debugBattLevel(const char* label) const;
};
