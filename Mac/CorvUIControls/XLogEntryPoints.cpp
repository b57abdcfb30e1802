// The logging entry points the controls library carries so that programs loading it
// without the logging library still link: each does nothing.

#include <cstdint>
#include <string>
#include <vector>

#define CORV_EXPORT __attribute__((visibility("default")))

namespace xlog {

CORV_EXPORT void XLogUnbuffer() {}
CORV_EXPORT void XLogShutdown() {}
CORV_EXPORT void EnableLogging(bool) {}
CORV_EXPORT void SetTraceOutput(std::uint32_t) {}
CORV_EXPORT void DumpLog(const char*) {}
CORV_EXPORT void notifyLogTags() {}
CORV_EXPORT void includeOnlyTags(const std::vector<std::string>&) {}

}  // namespace xlog
