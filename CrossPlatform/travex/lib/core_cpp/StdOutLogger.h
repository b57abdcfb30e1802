#pragma once
// The logger of standard output: each item's line, not flushed.

#include "CrossPlatform/travex/lib/core_cpp/ILogger.h"

namespace corvane {

class StdOutLogger : public ILogger {
 public:
  void Output(const LogItem& item) override;
};

}  // namespace corvane
