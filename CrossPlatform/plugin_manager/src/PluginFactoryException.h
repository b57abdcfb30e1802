#pragma once
// Why a package folder did not become a package object: a version the host does not read,
// an "info.json" naming another package, or one it cannot use.

#include <array>
#include <cstdint>
#include <exception>

class PluginFactoryException : public std::exception {
 public:
  enum Code : std::int32_t { UnsupportedVersion = 0, GUIDMismatch = 1, ManifestError = 2 };

  // The text is formatted into 4,096 bytes: at most 4,095 characters are kept.
  PluginFactoryException(Code code, const char* format, ...) __attribute__((format(printf, 3, 4)));
  const char* what() const noexcept override { return text_.data(); }

  Code code;

 private:
  std::array<char, 4096> text_{};
};
