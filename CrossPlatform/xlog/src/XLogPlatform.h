#pragma once
// The platform side of the log library: settings, process facts, the log folder and its
// purge, the system log and object formats. The core never calls the platform itself.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CrossPlatform/xlog/src/xlog.h"

namespace XLOG_NAMESPACE {

class XLogPlatformSpecific {
 public:
  // Reads the switch, the tracing level and the output bits; each keeps its value when no
  // setting names it.
  static void getLogSettings(unsigned& enabled, unsigned& level, unsigned& output);
  // Reads the tag level and the tag selection from the shared settings file. Returns
  // whether a tag selection was found.
  static bool initTags(std::string& tags, unsigned& tagLevel);
  // Sends a console line to the system log.
  static void outputToConsole(const char* line);
  static void getProcessName(char* buffer, size_t size);
  static int64_t getProcessStartTime();
  static unsigned getThreadId();
  static int getProcessId();
  // Called by the log thread when it starts.
  static void nice();
  // Writes the log folder (ending in "/") into `buffer`, creating it when missing.
  static bool getLogPath(char* buffer, size_t size);
  // Removes this program's and module's log files that are 7 days or more older than the
  // newest of them.
  static void purgeOldLogFiles(const char* procname, const char* module);
  // The account name of the process's user; empty when there is none.
  static std::string username();
  // Formats an object format into `buffer` (cut to size-1 bytes, zero-terminated) and
  // returns the full length in bytes.
  static unsigned vsnprintf_logerr(char* buffer, size_t size, const char* format, va_list args);
};

// Settings readers; each returns `defaultValue` when the setting is found nowhere.
bool IsLogEnabled(bool defaultValue);
unsigned GetTracingLevel(unsigned defaultValue);
unsigned GetTracingOutput(unsigned defaultValue);
unsigned GetLogTagLevel(unsigned defaultValue);

}  // namespace XLOG_NAMESPACE
