#pragma once
// A plug-in's or a session's identity: 16 bytes, written as 36 characters of hexadecimal
// digits grouped 8-4-4-4-12 with hyphens (lower case when written, either case when read).
// The empty GUID has all 16 bytes 0xFF; it is what an empty text reads as.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

class GUID {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // Raised for a text that is not a GUID; the report names the text.
  class Exception : public std::runtime_error {
   public:
    explicit Exception(const std::string& report) : std::runtime_error(report) {}
    const char* Report() const { return what(); }
  };

  GUID();  // the empty GUID
  explicit GUID(const Bytes& bytes) : bytes_(bytes) {}

  static GUID Empty() { return GUID(); }
  // Reads the 36-character form (or the empty text); raises GUID::Exception otherwise.
  static GUID FromString(const std::string& text);
  // 16 bytes from OpenSSL's generator; raises GUID::Exception when it has no entropy.
  static GUID FromRandom();

  std::string ToString() const;
  const Bytes& bytes() const { return bytes_; }
  bool IsEmpty() const;

  // The bytes as two unsigned 64-bit numbers, each read most significant byte first: the
  // order of the bytes as written.
  friend auto operator<=>(const GUID&, const GUID&) = default;

 private:
  Bytes bytes_;
};
