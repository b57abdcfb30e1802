#pragma once
// One report of a gesture log to replay: its time in the file's timeline, up to 21 report
// bytes, the report mode, the pointer motion to post with it and its button bits (as the
// logger's driver actions encode them).
#include <algorithm>
#include <array>
#include <cstdint>

namespace touch {

class QBGestureTesterReport {
 public:
  static constexpr int kMaxLength = 21;
  QBGestureTesterReport(uint64_t timestamp, const uint8_t* data, int length, uint16_t mode, int16_t x, int16_t y,
                        uint8_t buttons)
      : timestamp_(timestamp), length_(std::clamp(length, 0, kMaxLength)), mode_(mode), x_(x), y_(y),
        buttons_(buttons) {
    std::copy(data, data + length_, data_.begin());
  }
  uint64_t getTimeStamp() const { return timestamp_; }
  const uint8_t* getData() const { return data_.data(); }
  int getLength() const { return length_; }
  uint16_t getMode() const { return mode_; }
  int16_t getX() const { return x_; }
  int16_t getY() const { return y_; }
  uint8_t getButtons() const { return buttons_; }

 private:
  uint64_t timestamp_;
  std::array<uint8_t, kMaxLength> data_{};
  int length_;
  uint16_t mode_;
  int16_t x_, y_;
  uint8_t buttons_;
};

}  // namespace touch
