#pragma once
// The driver host's log: one line per event, to the journal through stderr, or to the
// sink a test sets. The drivers' own lines come through the same log.

#include <functional>
#include <string>
#include <string_view>

#include "CorvBrivelDriver/ports/DriverLog.h"

namespace driverhost {

class HostLog final : public corvdrv::DriverLog {
 public:
  using Sink = std::function<void(std::string_view line)>;

  // The process's log.
  static HostLog& shared();

  void setSink(Sink sink) { sink_ = std::move(sink); }
  void write(std::string_view line) override;

 private:
  Sink sink_;
};

inline void log(std::string_view line) { HostLog::shared().write(line); }

}  // namespace driverhost
