#pragma once
// The platform's GUID generator: random (version 4, RFC 4122 variant) GUIDs from
// OpenSSL's random generator.

#include "CrossPlatform/travex/lib/core_cpp/IGuidGenerator.h"

namespace corvane {

class GuidGeneratorApple : public IGuidGenerator {
 public:
  // Throws std::runtime_error when the random generator cannot give bytes.
  Guid NewGuid() const override;
};

}  // namespace corvane
