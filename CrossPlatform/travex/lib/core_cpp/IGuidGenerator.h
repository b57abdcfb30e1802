#pragma once
// Makes new random GUIDs; the container hands out the platform's generator.

#include "CrossPlatform/travex/lib/core_cpp/Guid.h"

namespace corvane {

class IGuidGenerator {
 public:
  virtual ~IGuidGenerator() = default;
  virtual Guid NewGuid() const = 0;
};

}  // namespace corvane
