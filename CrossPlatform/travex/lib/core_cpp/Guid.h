#pragma once
// A GUID: its bytes, normally 16. Made from bytes or parsed from text, which never fails:
// "-", "{" and "}" are skipped wherever they stand, the rest is read in pairs of
// hexadecimal digits (any other character counts as 0) and a last unpaired character is
// dropped.

#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"

namespace corvane {

class Guid : public Equatable<Guid> {
 public:
  Guid() = default;
  explicit Guid(const std::uint8_t* sixteenBytes);
  explicit Guid(std::vector<std::uint8_t> bytes);
  explicit Guid(const char* text);
  explicit Guid(const std::string& text);

  bool Equals(const Guid& other) const override;

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // The usual 36-character form in lower case ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx") for
  // 16 bytes; other sizes as plain hexadecimal digits.
  std::string ToString() const;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace corvane
