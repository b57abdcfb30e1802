#include "CorvBrivelDriver/ports/DriverLog.h"

namespace corvdrv {

namespace {
class SilentLog final : public DriverLog {
 public:
  void write(std::string_view) override {}
};
}  // namespace

DriverLog& silentLog() {
  static SilentLog log;
  return log;
}

}  // namespace corvdrv
