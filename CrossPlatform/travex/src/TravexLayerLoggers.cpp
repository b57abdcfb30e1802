/*
 * Turns the peer layer's log calls into lines of the feature's trace and puts together the list of
 * sinks for that layer. Both sinks build the source place with LayerLineHeader, so a line reads
 * alike in the trace and in the file.
 */
#include "CrossPlatform/travex/src/TravexLayerLoggers.h"

#include "CrossPlatform/travex/src/TravexLayerFileLogger.h"
#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

namespace {

// The feature's level of a layer line: the layer's errors and warnings as what they are,
// the rest as details.
unsigned TraceLevelOf(orsolo::LayerLog::Level level) {
  switch (level) {
    case orsolo::LayerLog::kError:
      return kTraceError;
    case orsolo::LayerLog::kWarning:
      return kTraceWarning;
    case orsolo::LayerLog::kInfo:
    case orsolo::LayerLog::kDebug:
      return kTraceDebug;
  }
  // Reached by a value that matches none of the cases; it counts as debug.
  return kTraceDebug;
}

}  // namespace

std::string LayerLineHeader(const char* file, const char* function, unsigned line) {
  // A null name becomes an empty string, since std::string cannot be built from null: (null,
  // "Run", 12) gives ":12 Run".
  return std::string(file ? file : "") + ":" + std::to_string(line) + " " + (function ? function : "");
}

void TravexLayerLogger::Write(orsolo::LayerLog::Level level, const char* file, const char* function, unsigned line,
                              const std::string& text) {
  TRAVEX_TRACE(kTravexTag, TraceLevelOf(level), "%s %s", LayerLineHeader(file, function, line).c_str(), text.c_str());
}

std::list<std::shared_ptr<orsolo::LayerLog::Sink>> CreateLoggerList(const std::filesystem::path& logFile) {
  // The reset comes before the new sinks are made.
  orsolo::LayerLog::Reset(orsolo::LayerLog::kDebug);
  std::list<std::shared_ptr<orsolo::LayerLog::Sink>> loggers{std::make_shared<TravexLayerLogger>()};
  if (!logFile.empty()) {
    // Open has already traced the reason when it returns null, so the list simply goes on with the
    // trace sink alone.
    if (auto fileLogger = TravexLayerFileLogger::Open(logFile)) loggers.push_back(std::move(fileLogger));
  }
  return loggers;
}

}  // namespace corvane::travex
