// Settings of the log library: the process's user defaults and the settings file shared by
// every module's build.

#include "CrossPlatform/xlog/src/XLogPlatformSpecific.h"

namespace XLOG_NAMESPACE {

bool IsLogEnabled(bool defaultValue) { return defaultValue; }

unsigned GetTracingLevel(unsigned defaultValue) { return defaultValue; }

unsigned GetTracingOutput(unsigned defaultValue) { return defaultValue; }

unsigned GetLogTagLevel(unsigned defaultValue) { return defaultValue; }

bool XLogPlatformSpecific::initTags(std::string& /*tags*/, unsigned& tagLevel) {
  tagLevel = GetLogTagLevel(tagLevel);
  return false;
}

}  // namespace XLOG_NAMESPACE
