#pragma once
// The identity of an application: its identifier (a desktop file id, else a process
// name) and its version. Two versions of one application are two applications.

#include <string>

#include "CrossPlatform/travex/lib/core_cpp/Equatable.h"
#include "CrossPlatform/travex/lib/core_cpp/Hashable.h"
#include "CrossPlatform/travex/lib/core_cpp/Version.h"

namespace corvane {

class ApplicationId : public Equatable<ApplicationId>, public Hashable {
 public:
  ApplicationId() = default;
  ApplicationId(std::string identifier, Version version) : identifier(std::move(identifier)), version(version) {}
  bool Equals(const ApplicationId& other) const override {
    return identifier == other.identifier && version.Equals(other.version);
  }

  std::string identifier;
  Version version;
};

}  // namespace corvane
