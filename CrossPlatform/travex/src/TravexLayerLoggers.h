#pragma once
// The loggers the facade hands to the peer layer it starts: the layer's lines reach the
// feature's log, under its tag as "header message" (the place in the layer's source, then
// the text), its errors and warnings at their own level and the rest at the detail level,
// and, when a file is named, that file as well. Making
// the list detaches the loggers of an earlier list and sets the layer's level to its most
// detailed.

#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::travex {

class TravexLayerLogger final : public orsolo::LayerLog::Sink {
 public:
  void Write(orsolo::LayerLog::Level level, const char* file, const char* function, unsigned line,
             const std::string& text) override;
};

// "file:line function", the header of a layer line.
std::string LayerLineHeader(const char* file, const char* function, unsigned line);

// An empty `logFile` adds no file logger; nor does one that cannot be opened (the reason
// is in the feature's log).
std::list<std::shared_ptr<orsolo::LayerLog::Sink>> CreateLoggerList(const std::filesystem::path& logFile = {});

}  // namespace corvane::travex
