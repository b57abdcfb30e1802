#pragma once
// The part of system information that is the same on every platform: the host name.

#include "CrossPlatform/travex/lib/core_cpp/ISystemInfo.h"
#include "CrossPlatform/travex/lib/core_cpp/Producer.h"

namespace corvane {

class SystemInfo : public ISystemInfo, public Producer<ISystemInfo::Events> {
 public:
  // gethostname into a 255-byte buffer; empty when that fails or the name is longer.
  std::string HostName() const override;
};

}  // namespace corvane
