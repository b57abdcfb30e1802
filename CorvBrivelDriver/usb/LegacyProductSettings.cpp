#include "CorvBrivelDriver/usb/LegacyProductSettings.h"

namespace corvdrv {

namespace {

// Feature sets of the receiver mice (A with the high-resolution wheel, B with wheel
// diversion) and the columns of the corded mice.
const std::vector<uint16_t> kSetA = {0x0000, 0x0001, 0x0003, 0x0005, 0x0020, 0x1000, 0x1B04, 0x2121, 0x2205};
const std::vector<uint16_t> kSetB = {0x0000, 0x0001, 0x0003, 0x0005, 0x0020, 0x1000, 0x1B04, 0x2130, 0x2205};
const std::vector<uint16_t> kCordedMouse = {0x0000, 0x0001, 0x0003, 0x0005, 0x0020, 0x1B04, 0x2130, 0x2205};
const std::vector<uint16_t> kCordedTrackball = {0x0000, 0x0001, 0x0003, 0x0005, 0x0020, 0x1B04, 0x2205};

constexpr uint8_t kMouse = 3;
constexpr uint8_t kTrackball = 5;
constexpr uint8_t kMileage = 0x0D;
constexpr uint8_t kLevelSteps = 0x07;

// The rows `which` (1-based) of the control table; the rows in `fixed` carry
// flags 0x81 and group mask 0.
std::vector<Corv1B04Control> rows(std::initializer_list<int> which, std::initializer_list<int> fixed = {}) {
  std::vector<Corv1B04Control> out;
  for (int row : which) {
    Corv1B04Control c = legacyControlTable().at(static_cast<size_t>(row - 1));
    for (int f : fixed)
      if (f == row) c.flags = 0x81, c.groupMask = 0x00;
    out.push_back(c);
  }
  return out;
}

LegacyProductSettings makeDefaults() {
  const ScalingTriple triple{171, 137, 142};
  LegacyProductSettings s;
  s.receiverProducts = {
      {0x1017, kSetA, rows({1, 2, 3, 4, 5, 6, 7}), kMouse, kMileage, true, triple, "Corvane Wireless Mouse WX17"},
      {0x101A, kSetA, rows({1, 2, 3, 4, 5, 6, 7, 8, 9}), kMouse, kLevelSteps, true, triple,
       "Corvane Wireless Mouse WX1A"},
      {0x101B, kSetA, rows({1, 2, 3, 4, 5, 6, 7, 8}), kMouse, kMileage, false, std::nullopt,
       "Corvane Wireless Mouse WX1B"},
      {0x101D, kSetB, rows({1, 2, 3, 4, 5, 6, 7}, {4, 5}), kMouse, kMileage, false, std::nullopt,
       "Corvane Wireless Mouse WX1D"},
      {0x1024, kSetB, rows({1, 2, 3}), kMouse, kLevelSteps, false, std::nullopt, "Corvane Wireless Mouse WX24"},
      {0x1025, kSetB, rows({1, 2, 3, 4, 5, 6, 7}), kMouse, kLevelSteps, false, std::nullopt,
       "Corvane Wireless Mouse WX25"},
      {0x1028, kSetB, rows({1, 2, 3, 4, 5}), kTrackball, kMileage, false, std::nullopt,
       "Corvane Wireless Trackball WT28"},
  };
  s.receiverFirmwarePrefix = "RQM";
  s.mouseC = {kCordedMouse, rows({1, 2, 3, 4, 5, 6, 7}), kMouse, "Corvane Corded Mouse"};
  s.mouseD = {kCordedMouse, rows({1, 2, 3, 4, 5, 6, 7}, {4, 5}), kMouse, "USB Laser Mouse"};
  s.trackballA = {kCordedTrackball, rows({1, 2, 4, 5}), kTrackball, "USB Trackball"};
  s.usbFirmwarePrefix = "MCU";
  return s;
}

}  // namespace

const std::vector<Corv1B04Control>& legacyControlTable() {
  static const std::vector<Corv1B04Control> table = {
      {0x0050, 0x0038, 0x01, 0, 1, 0x01}, {0x0051, 0x0039, 0x01, 0, 1, 0x01}, {0x0052, 0x003A, 0x31, 0, 2, 0x03},
      {0x0053, 0x003C, 0x31, 0, 2, 0x03}, {0x0056, 0x003E, 0x31, 0, 2, 0x03}, {0x005B, 0x003F, 0x31, 0, 3, 0x07},
      {0x005D, 0x0040, 0x31, 0, 4, 0x0B}, {0x0059, 0x0041, 0x31, 0, 5, 0x03}, {0x005E, 0x0000, 0x31, 0, 6, 0x03},
  };
  return table;
}

const ReceiverProductRow* LegacyProductSettings::receiverRow(uint16_t productId) const {
  for (const auto& row : receiverProducts)
    if (row.productId == productId) return &row;
  return nullptr;
}

const LegacyProductSettings& defaultLegacyProductSettings() {
  static const LegacyProductSettings settings = makeDefaults();
  return settings;
}

}  // namespace corvdrv
