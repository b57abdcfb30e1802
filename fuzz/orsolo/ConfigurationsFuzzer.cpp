// The registry's configurations file from outside (a file the user restored or copied).
#include <cstddef>
#include <cstdint>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/ConfigurationsFile.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "Platform/net/Exception.h"

namespace {

// Discards what the layer logs.
class Silent : public corvane::orsolo::LayerLog::Sink {
 public:
  void Write(corvane::orsolo::LayerLog::Level, const char*, const char*, unsigned, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression installs the sink while the static is initialized, so this happens once
  // per process, on the first input.
  static bool quiet = (corvane::orsolo::LayerLog::SetSink(std::make_shared<Silent>()), true);
  (void)quiet;
  // Made anew for each input, so nothing a parse puts in it carries over to the next.
  secrets::MemorySecretStore store;
  // Format runs only once Parse has returned. A net::Exception from either is an accepted outcome;
  // other exception types escape and fail the run.
  try {
    auto devices = corvane::orsolo::ConfigurationsFile::Parse(std::string(reinterpret_cast<const char*>(data), size),
                                                              "fuzz.xml", store);
    // What was read formats again.
    corvane::orsolo::ConfigurationsFile::Format("host", devices);
  } catch (const net::Exception&) {
  }
  return 0;
}
