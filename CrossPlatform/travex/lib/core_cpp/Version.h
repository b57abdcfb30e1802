#pragma once
// A four-part version number, most significant first; 0.0.0.0 by default. Equal when all
// four parts are; versions have no order.
//
// Text is one to four runs of decimal digits, each two separated by one character of any
// kind ("10.15", "1-2-3", "7"); parts that are not given are 0.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"

namespace corvane {

class Version : public Equatable<Version> {
 public:
  class parse_error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  Version() = default;
  Version(std::int32_t major, std::int32_t minor, std::int32_t patch, std::int32_t build);
  // Throws parse_error for text of another form ("Failed to parse '<text>'"), and
  // std::out_of_range for a run too long for a 32-bit part.
  explicit Version(const std::string& text);

  bool Equals(const Version& other) const override;

  std::int32_t Major() const { return parts_[0]; }
  std::int32_t Minor() const { return parts_[1]; }
  std::int32_t Patch() const { return parts_[2]; }
  std::int32_t Build() const { return parts_[3]; }
  // "major.minor.patch.build".
  std::string ToString() const;

 private:
  std::int32_t parts_[4] = {0, 0, 0, 0};
};

}  // namespace corvane
