// The trace call: lazy settings, level and tag filtering, the console line and the hand-over
// of stored messages to the memory store.

#include <chrono>
#include <cstring>

#include "CrossPlatform/xlog/src/LogBuffer.h"
#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "CrossPlatform/xlog/src/XLogState.h"

namespace XLOG_NAMESPACE {

// Filters each trace call and hands what passes to the memory store, to the console outputs or to
// both. The first call after start or after EnableLogging loads the platform settings and, with
// logging on, runs xLogInit; xTrace2b then applies the levels, and for the console the tags,
// before it formats the message. Settings are atomics read without a lock, while the three tag
// sets are plain pointers guarded by pgTagsMutex. The sets can be null before initialisation and
// again after disableTagFiltering, so code that uses them has to allow for that.
const char* const logLevel[5] = {"ERROR", "WARNING", "INFO", "DEBUG", "VERBOSE"};

std::atomic<unsigned> gEnableTracing{kDefaultEnabled};
std::atomic<bool> gInitialized{false};
std::atomic<bool> gStartSettingsRead{false};
std::atomic<unsigned> gTracingLevel{kDefaultTracingLevel};
std::atomic<unsigned> gLogTagLevel{kDefaultLogTagLevel};
std::atomic<unsigned> gFileLevel{kDefaultFileLevel};
std::atomic<unsigned> gTracingOutput{kDefaultOutput};
// While true, a console line above the tracing level needs its tag in pgTagsEnabled; while false,
// only a tag in pgTagsDisabled stops it.
std::atomic<bool> gTagsAllDisabled{true};

TagSet* pgAllTags = nullptr;
TagSet* pgTagsEnabled = nullptr;
TagSet* pgTagsDisabled = nullptr;

std::mutex& pgTagsMutex() {
  static std::mutex* mutex = new std::mutex;  // lives as long as the process
  return *mutex;
}

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

bool contains(const TagSet* set, std::string_view name) { return set != nullptr && set->find(name) != set->end(); }

// Collects the tag and decides whether a console line above the tracing level may pass.
bool consoleAllowedForTag(std::string_view name, unsigned level) {
  std::lock_guard lock(pgTagsMutex());
  // Once the store is shutting down no set is allocated here, so the one disableTagFiltering freed
  // is not created again.
  if (!LogBuffer::shutting_down()) {
    try {
      if (pgAllTags == nullptr) {
        pgAllTags = new TagSet;
      }
      if (pgAllTags->find(name) == pgAllTags->end()) {
        pgAllTags->emplace(name);
      }
    } catch (...) {
      // A tag that cannot be collected is not listed; the line is written all the same.
    }
  }
  // With a tracing level of INFO, errors, warnings and infos pass whatever their tag, even a
  // disabled one; a DEBUG line goes on to the tag sets, where disabled wins over enabled.
  if (level <= gTracingLevel.load(kRelaxed)) {
    return true;
  }
  if (contains(pgTagsDisabled, name)) {
    return false;
  }
  return !gTagsAllDisabled.load(kRelaxed) || contains(pgTagsEnabled, name);
}

// Reads the settings at the first call after start or after EnableLogging. Returns whether
// logging is on afterwards.
bool initializeIfNeeded() {
  // The exchange lets one thread do the setup; others go on at once with the settings as they
  // stand. Setting the flag before the work also keeps the trace calls inside xLogInit from
  // starting it again.
  if (gInitialized.load(kRelaxed) || gInitialized.exchange(true)) {
    return GetLoggingEnabled();
  }
  unsigned enabled = gEnableTracing.load(kRelaxed);
  unsigned level = gTracingLevel.load(kRelaxed);
  unsigned output = gTracingOutput.load(kRelaxed);
  // The current values go in, so a setting the platform leaves alone keeps its value.
  XLogPlatformSpecific::getLogSettings(enabled, level, output);
  gTracingLevel.store(level, kRelaxed);
  gTracingOutput.store(output, kRelaxed);
  gEnableTracing.store(enabled, kRelaxed);
  if (enabled == 0) {
    return false;
  }
  xLogInit();
  return GetLoggingEnabled();
}

int64_t microsecondsOf(std::chrono::nanoseconds sinceEpoch) { return sinceEpoch.count() / 1000; }

}  // namespace

// Returns false only when the store refuses the message, and then no console line is written
// either; a filtered message counts as success.
bool xTrace2b(bool objectFormat, const char* tag, unsigned level, const char* function, const char* format,
              va_list args) {
  if (!initializeIfNeeded()) {
    return true;
  }
  const int64_t time1 = microsecondsOf(std::chrono::steady_clock::now().time_since_epoch());
  const int64_t time2 = microsecondsOf(std::chrono::system_clock::now().time_since_epoch());

  const unsigned output = gTracingOutput.load(kRelaxed);
  // The two outputs are filtered apart: gLogTagLevel and the tags apply to the console, gFileLevel
  // alone to the store.
  bool console = level <= gLogTagLevel.load(kRelaxed) && (output & (XLOG_OUTPUT_STDOUT | XLOG_OUTPUT_CONSOLE)) != 0;
  const bool store = (output & (XLOG_OUTPUT_FILE | XLOG_OUTPUT_MEMORY)) != 0 && level <= gFileLevel.load(kRelaxed);

  const size_t inlinePrefix = inlineTagPrefixLength(format);
  if (console) {
    // The inline tag is taken from the format: "-net- up" has prefix length 6, and 6 - 3 leaves
    // the 3 characters of "net".
    std::string_view name = inlinePrefix != 0 ? std::string_view(format + 1, inlinePrefix - 3) : std::string_view(tag);
    if (!name.empty()) {
      console = consoleAllowedForTag(name, level);
    }
  }
  if (!console && !store) {
    return true;
  }

  char text[kLineSize];
  const int length = vsnprintf_logerr(objectFormat, text, sizeof text, format, args);

  if (store && !LogBuffer::insert(time1, time2, XLogPlatformSpecific::getThreadId(), level, tag, function, text,
                                  static_cast<unsigned>(length))) {
    return false;
  }

  if (console) {
    size_t functionOffset = 0;
    size_t nameLength = 0;
    const size_t nameStart = xlog_extract_class_func(function, &functionOffset, &nameLength);
    const char* name = function + nameStart;
    const char* message = text + std::min(inlinePrefix, static_cast<size_t>(length));
    const size_t nameEnd = nameStart + nameLength;
    if (functionOffset > nameStart && functionOffset < nameEnd) {
      message += xlog_matching_name_length(message, function + functionOffset, nameEnd - functionOffset);
    }
    // From Ring::store, both "store done" and "Ring::store done" come out as "Ring::store done"
    // after the level.
    message += xlog_matching_name_length(message, name, nameLength);

    const char* levelName = logLevel[std::min(level, static_cast<unsigned>(XLOG_LEVEL_VERBOSE))];
    char line[kLineSize];
    if (inlinePrefix != 0) {
      snprintf_logerr(line, sizeof line, "%s - %.*s -%.*s- %s\n", levelName, static_cast<int>(nameLength), name,
                      static_cast<int>(inlinePrefix - 3), format + 1, message);
    } else {
      snprintf_logerr(line, sizeof line, "%s - %.*s %s\n", levelName, static_cast<int>(nameLength), name, message);
    }
    if (output & XLOG_OUTPUT_STDOUT) {
      // Line by line, also when standard output is a pipe or a file: a reader (or a crash)
      // sees every line written so far.
      std::fputs(line, stdout);
      std::fflush(stdout);
    }
    if (output & XLOG_OUTPUT_CONSOLE) {
      XLogPlatformSpecific::outputToConsole(line);
    }
  }
  return true;
}

bool xTrace2a(const char* tag, unsigned level, const char* function, const char* format, ...) {
  // gInitialized is tested as well, because before the settings are read a 0 here may still change
  // to on.
  if (gEnableTracing.load(kRelaxed) == 0 && gInitialized.load(kRelaxed)) {
    return true;  // logging off: one test, no formatting
  }
  va_list args;
  va_start(args, format);
  bool result = xTrace2b(false, tag, level, function, format, args);
  va_end(args);
  return result;
}

bool xTrace2a(const char* tag, unsigned level, const char* function, XLogObjectFormat format, ...) {
  if (gEnableTracing.load(kRelaxed) == 0 && gInitialized.load(kRelaxed)) {
    return true;
  }
  va_list args;
  va_start(args, format);
  bool result = xTrace2b(true, tag, level, function, format.utf8, args);
  va_end(args);
  return result;
}

// Initialises only on the first call, and not after EnableLogging, which sets the same flag;
// otherwise it just reports the present state.
bool ReadLoggingSettingsAtStart() {
  if (gStartSettingsRead.exchange(true)) {
    return gEnableTracing.load(kRelaxed) != 0;
  }
  return initializeIfNeeded();
}

void EnableLogging(bool on) {
  gStartSettingsRead.store(true);
  gEnableTracing.store(on ? 1 : 0, kRelaxed);
  gTracingOutput.store(XLOG_OUTPUT_FILE, kRelaxed);
  gFileLevel.store(XLOG_LEVEL_VERBOSE, kRelaxed);
  // Cleared last: a thread that sees false in the exchange of initializeIfNeeded also sees the
  // values stored above, and the next trace call sets up again from them.
  gInitialized.store(false);
}

// Returns true when the condition failed, so a caller can branch on the failure; nothing is
// aborted.
bool xAssert(bool condition, const char* expression, const char* file, int line) {
  if (condition) {
    return false;
  }
  if (GetLoggingEnabled()) {
    xTrace2a("xlog", XLOG_LEVEL_ERROR, __PRETTY_FUNCTION__, "%s(%d): ASSERT FAILURE! Expression: %s\n", file, line,
             expression);
  }
  return true;
}

void includeOnlyTags(const std::vector<std::string>& tags) {
  if (LogBuffer::shutting_down()) {
    return;
  }
  std::lock_guard lock(pgTagsMutex());
  if (pgTagsEnabled == nullptr) {
    pgTagsEnabled = new TagSet;
  }
  if (pgTagsDisabled == nullptr) {
    pgTagsDisabled = new TagSet;
  }
  gTagsAllDisabled.store(true, kRelaxed);
  pgTagsDisabled->clear();
  for (const std::string& tag : tags) {
    pgTagsEnabled->insert(tag);
  }
}

void disableTagFiltering() {
  xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "freeing tag info");
  {
    // The traces stay outside this block because they can take the same lock. Without sets and
    // with the flag false, no tag is held back any more.
    std::lock_guard lock(pgTagsMutex());
    delete pgAllTags;
    delete pgTagsEnabled;
    delete pgTagsDisabled;
    pgAllTags = pgTagsEnabled = pgTagsDisabled = nullptr;
    gTagsAllDisabled.store(false, kRelaxed);
  }
  xTrace2a("xlog", XLOG_LEVEL_INFO, __PRETTY_FUNCTION__, "all tags enabled");
}

void XLogShutdown() {
  // Comes first so that the last trace in disableTagFiltering finds the store shutting down and
  // does not collect its tag into a new set.
  LogBuffer::shutdown();
  disableTagFiltering();
}

void XLogUnbuffer() { XLogShutdown(); }

}  // namespace XLOG_NAMESPACE
