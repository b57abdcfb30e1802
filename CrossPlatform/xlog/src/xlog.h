#pragma once
// The log library: trace lines with a tag, a level and the caller's function signature,
// written to standard output, the system log, a log file or an in-memory store.
//
// The library is built once per module (corv_xlog_library in CMake); each build has its
// module name as its namespace and in its setting keys, file names and tag protocol
// answers. XLOG_NAMESPACE is defined by the build that a target links.
//
// Typical call site:
//   xTrace2a("Device", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "opened %s", name);
// Call sites that build expensive arguments test GetLoggingEnabled() first.

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifndef XLOG_NAMESPACE
#error "XLOG_NAMESPACE is not defined: link a log library build made with corv_xlog_library()"
#endif

#define XLOG_STRINGIFY_(x) #x
#define XLOG_STRINGIFY(x) XLOG_STRINGIFY_(x)
// The module name of this build, as text ("vurov" for the device library).
#define XLOG_MODULE_NAME XLOG_STRINGIFY(XLOG_NAMESPACE)

namespace XLOG_NAMESPACE {

// Levels: the lower, the more severe. A level above XLOG_LEVEL_VERBOSE is shown as "VERBOSE".
enum XLogLevel : unsigned {
  XLOG_LEVEL_ERROR = 0,
  XLOG_LEVEL_WARNING = 1,
  XLOG_LEVEL_INFO = 2,
  XLOG_LEVEL_DEBUG = 3,
  XLOG_LEVEL_VERBOSE = 4,
};
// Level names, indexed by min(level, 4).
extern const char* const logLevel[5];

// Output bits of gTracingOutput, any combination.
enum XLogOutput : unsigned {
  XLOG_OUTPUT_STDOUT = 1,   // console line to standard output
  XLOG_OUTPUT_CONSOLE = 2,  // console line to the system log
  XLOG_OUTPUT_FILE = 4,     // stored, and written to the log file by the log thread
  XLOG_OUTPUT_MEMORY = 8,   // stored in memory only; DumpLog writes the store on request
};

// Process-wide switches of this build. Single words, read without a lock.
extern std::atomic<unsigned> gEnableTracing;    // logging is on when not 0
extern std::atomic<bool> gInitialized;          // the settings have been read
extern std::atomic<unsigned> gTracingLevel;     // console lines up to this level pass without a tag test
extern std::atomic<unsigned> gLogTagLevel;      // no console line above this level
extern std::atomic<unsigned> gFileLevel;        // messages up to this level are stored
extern std::atomic<unsigned> gTracingOutput;    // XLogOutput bits
extern std::atomic<bool> gTagsAllDisabled;      // console lines above gTracingLevel need an enabled tag

// A format in the platform's object form: "%@" takes a `const plist::Value*` (printed as
// its description, "(null)" for a null pointer); every other conversion is the C formatter's.
struct XLogObjectFormat {
  const char* utf8;
};

// Trace statements. The result is false only when the message had to be stored and the
// memory store refused it. `tag` must not be null; it may be empty. A format may begin
// with an inline tag "-name- ", which replaces the tag for display.
bool xTrace2a(const char* tag, unsigned level, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
bool xTrace2a(const char* tag, unsigned level, const char* function, XLogObjectFormat format, ...);
bool xTrace2b(bool objectFormat, const char* tag, unsigned level, const char* function, const char* format,
              va_list args);

// Set once the settings have been read at start, or once the program switched logging
// itself (EnableLogging).
extern std::atomic<bool> gStartSettingsRead;

// Reads the settings once per process, unless the program switched logging itself, so that
// the settings file takes effect in every program at its start; whether logging is on.
bool ReadLoggingSettingsAtStart();

// True while logging is on. The first call of a program that did not switch logging itself
// reads the settings; every other call reads the switch only.
inline bool GetLoggingEnabled() {
  if (!gStartSettingsRead.load(std::memory_order_relaxed)) [[unlikely]] {
    return ReadLoggingSettingsAtStart();
  }
  return gEnableTracing.load(std::memory_order_relaxed) != 0;
}

// Switches logging on or off, sets the output to the file and the file level to 4, and has
// the next trace call read the settings again with these values as defaults.
void EnableLogging(bool on);
// Changes the output bits while running; opens or closes the log file as bit 4 asks.
void SetTraceOutput(unsigned flags);

// Writes "ASSERT FAILURE" as an error line when `condition` is false and logging is on.
// Returns true when the condition is false; never stops the process.
bool xAssert(bool condition, const char* expression, const char* file, int line);

// `text` with every occurrence of the user's account name replaced by "<user>".
std::string RedactUsername(const std::string& text);

// Writes the memory store to `path`: 0 dumped, 1 skipped (file mode), 2 skipped (memory
// mode off), 3 the file could not be created.
unsigned DumpLog(const char* path);

// Stops the log thread after it has written what is stored, then writes every message
// straight to the file, and switches tag filtering off. Takes locks and joins a thread:
// never call it from a signal handler.
void XLogShutdown();
void XLogUnbuffer();

// Tag selection: console lines above the tracing level only for the named tags (added to
// those enabled before), or no tag filtering at all.
void includeOnlyTags(const std::vector<std::string>& tags);
void disableTagFiltering();

// Initialisation, information block and log file (null path: a new file in the log folder).
void xLogInit();
void xlog_info();
void open_logfile(const char* path);

// Text helpers. The *_logerr formatters mark formatter errors with " (vsnprintf error) "
// and over-long texts with " (truncated) ", and return the length written.
// snprintf_logerr writes the library's own lines and records as the C formatter does.
int snprintf_logerr(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A trace statement's message: each argument's control characters written as \xNN, so no
// caller's text ends the line or starts one of its own.
int vsnprintf_logerr(bool objectFormat, char* buffer, size_t size, const char* format, va_list args);
size_t xlog_extract_class_func(const char* signature, size_t* functionOffset, size_t* nameLength);
size_t xlog_matching_name_length(const char* text, const char* name, size_t length);
char* xlog_seconds_since_start(int64_t microseconds, char* buffer, size_t size);
char* xlog_time_string(int64_t microseconds, char* buffer, size_t size);
size_t split(const std::string& text, std::vector<std::string>& parts, char separator);
void sanitizeProcessName(const char* name, char* out, size_t size);

// File helpers: one packed message as file records, a flush, and the error path of both.
void xlog_output_to_file(int64_t time1, int64_t time2, unsigned thread, unsigned level, const char* packed);
void xlog_output_flush(const char* where);
void LogFpErrorAndClose(const char* operation, const char* where);

}  // namespace XLOG_NAMESPACE
