#include "CrossPlatform/travex/src/TravexLayerLoggers.h"

#include <string>

#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

void TravexLayerLogger::Write(orsolo::LayerLog::Level, const char* file, const char* function, unsigned line,
                              const std::string& text) {
  const std::string header = std::string(file ? file : "") + ":" + std::to_string(line) + " " + (function ? function : "");
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "%s %s", header.c_str(), text.c_str());
}

std::list<std::shared_ptr<orsolo::LayerLog::Sink>> CreateLoggerList() {
  orsolo::LayerLog::SetLevel(orsolo::LayerLog::kDebug);
  return {std::make_shared<TravexLayerLogger>()};
}

}  // namespace corvane::travex
