#include "CrossPlatform/travex/src/TravexLayerLoggers.h"

#include "CrossPlatform/travex/src/TravexLayerFileLogger.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

std::string LayerLineHeader(const char* file, const char* function, unsigned line) {
  return std::string(file ? file : "") + ":" + std::to_string(line) + " " + (function ? function : "");
}

void TravexLayerLogger::Write(orsolo::LayerLog::Level, const char* file, const char* function, unsigned line,
                              const std::string& text) {
  TRAVEX_TRACE(kTravexTag, kTraceDebug, "%s %s", LayerLineHeader(file, function, line).c_str(), text.c_str());
}

std::list<std::shared_ptr<orsolo::LayerLog::Sink>> CreateLoggerList(const std::filesystem::path& logFile) {
  orsolo::LayerLog::Reset(orsolo::LayerLog::kDebug);
  std::list<std::shared_ptr<orsolo::LayerLog::Sink>> loggers{std::make_shared<TravexLayerLogger>()};
  if (!logFile.empty()) {
    if (auto fileLogger = TravexLayerFileLogger::Open(logFile)) loggers.push_back(std::move(fileLogger));
  }
  return loggers;
}

}  // namespace corvane::travex
