#pragma once
// Takes fuzz input apart: single bytes (0 past the end) and byte strings, each after a
// 16-bit little-endian length (cut at the end of the input).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace touchlogfuzz {

class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : data_(data, size) {}
  bool remaining() const { return at_ < data_.size(); }
  uint8_t byte() { return at_ < data_.size() ? data_[at_++] : 0; }
  std::span<const uint8_t> bytes() {
    const size_t wanted = byte() | size_t{byte()} << 8;
    const auto piece = data_.subspan(at_, std::min(wanted, data_.size() - at_));
    at_ += piece.size();
    return piece;
  }
  std::string text() {
    const auto piece = bytes();
    return {reinterpret_cast<const char*>(piece.data()), piece.size()};
  }

 private:
  std::span<const uint8_t> data_;
  size_t at_ = 0;
};

}  // namespace touchlogfuzz
