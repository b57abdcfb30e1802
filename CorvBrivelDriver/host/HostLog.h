#pragma once
// The driver host's log: one line per event, to the journal through stderr, or to the
// sink a test sets. The host's main makes it and hands it to everything that writes a
// line, the drivers included.

#include <functional>
#include <string>
#include <string_view>

#include "CorvBrivelDriver/ports/DriverLog.h"

namespace driverhost {

class HostLog final : public corvdrv::DriverLog {
 public:
  using Sink = std::function<void(std::string_view line)>;

  void setSink(Sink sink) { sink_ = std::move(sink); }
  void write(std::string_view line) override;

 private:
  Sink sink_;
};

}  // namespace driverhost
