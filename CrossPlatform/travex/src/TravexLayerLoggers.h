#pragma once
// The loggers the facade hands to the peer layer it starts: the layer's lines also reach
// the feature's log, under its tag at the detail level, as "header message" (the place in
// the layer's source, then the text). The layer's own level is set to its most detailed.

#include <list>
#include <memory>

#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"

namespace corvane::travex {

class TravexLayerLogger final : public orsolo::LayerLog::Sink {
 public:
  void Write(orsolo::LayerLog::Level level, const char* file, const char* function, unsigned line,
             const std::string& text) override;
};

std::list<std::shared_ptr<orsolo::LayerLog::Sink>> CreateLoggerList();

}  // namespace corvane::travex
