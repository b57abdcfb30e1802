/*
 * Sends requests of three older features to one simulated device and checks the answer bytes, then
 * checks what the requests left in the state objects. Each feature shares a guarded state with the
 * test, so a set request shows both in the next answer and in the state itself. The requests run
 * in order on the same device, and the reads rely on the writes before them.
 */
#include <gtest/gtest.h>

#include "Simulator/LegacyButtonSwapFeature.h"
#include "Simulator/LegacyDivertedControlsFeature.h"
#include "Simulator/LegacyTouchpadFeature.h"

namespace sim {
namespace {

Bytes request(uint8_t index, uint8_t function, std::vector<uint8_t> params) {
  // Always a full long report, zero filled, so parameters a case leaves out are sent as 0. At most
  // 16 parameters fit after the header.
  Bytes r(vextor::kLongReportSize, 0);
  r[0] = vextor::kLongReportId;
  r[1] = vextor::kDeviceIndexOwnLink;
  r[2] = index;
  r[3] = static_cast<uint8_t>(function << 4 | 1);
  std::copy(params.begin(), params.end(), r.begin() + 4);
  return r;
}

TEST(LegacyFeatures, RequestsAndAnswersOnTheWire) {
  VextorDevice device;
  auto touch = std::make_shared<Guarded<LegacyTouchpad>>();
  auto keys = std::make_shared<Guarded<LegacyControls>>(LegacyControls{{{0x00AD, 0x0081, 0x21, false}, {0x00C2, 0x0040, 0x00, false}}});
  auto swap = std::make_shared<Guarded<LegacyButtonSwap>>();
  const uint8_t t = device.addFeature(legacyTouchpadFeature(touch));
  const uint8_t k = device.addFeature(legacySpecialKeysFeature(keys));
  const uint8_t s = device.addFeature(legacyButtonSwapFeature(swap));
  struct Case {
    uint8_t index, function;
    std::vector<uint8_t> params;
    std::vector<uint8_t> answer;  // bytes from 2 on
  } cases[] = {
      {t, 0, {}, {t, 0x01, 0x0B, 0x13, 0x09, 0x34, 0x02, 0x58, 0x01, 0x00}},
      {t, 2, {3}, {t, 0x21, 3}},
      {t, 1, {}, {t, 0x11, 3}},
      {t, 2, {4}, {0xFF, t, 0x21, static_cast<uint8_t>(vextor::Error::InvalidArgument)}},
      {k, 0, {}, {k, 0x01, 2}},
      {k, 1, {1}, {k, 0x11, 0x00, 0xC2, 0x00, 0x40, 0x00}},
      {k, 3, {0, 1}, {k, 0x31, 0, 1}},
      {k, 2, {0}, {k, 0x21, 0, 1}},
      {k, 2, {2}, {0xFF, k, 0x21, static_cast<uint8_t>(vextor::Error::OutOfRange)}},
      {s, 1, {7}, {s, 0x11, 1}},
      {s, 0, {}, {s, 0x01, 1}},
  };
  // The order of the rows matters: mode 3 is read back after it is written, and control 0's
  // reporting after it is set. The swap write of 7 is answered, and later read, as 1.
  for (const auto& c : cases) {
    const auto answer = device.handle(request(c.index, c.function, c.params));
    ASSERT_TRUE(answer);
    // Just the bytes a row lists are compared; the rest of the report is not checked.
    EXPECT_TRUE(std::equal(c.answer.begin(), c.answer.end(), answer->begin() + 2))
        << int(c.index) << "/" << int(c.function);
  }
  // Two mode writes were sent, 3 and 4, but the refused 4 does not count.
  EXPECT_EQ(touch->get().modeWrites, 1);
  EXPECT_TRUE(keys->get().controls[0].reporting);
  const Bytes held = legacyControlsHeldEvent(device, {0x00AD, 0x00C2});
  EXPECT_EQ(held[2], k);
  // Held controls follow each other as two bytes each, high byte first, and the zero after them
  // shows that no third one begins.
  EXPECT_EQ(std::vector<uint8_t>(held.begin() + 4, held.begin() + 9), (std::vector<uint8_t>{0x00, 0xAD, 0x00, 0xC2, 0x00}));
}

}  // namespace
}  // namespace sim
