#pragma once
// Process-wide state of one log library build that only the library itself touches:
// the tag sets, the open log file and the process facts its lines carry.

#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "CrossPlatform/xlog/src/xlog.h"

namespace XLOG_NAMESPACE {

// Ordered by byte-wise comparison; looked up by string_view so a known tag costs no allocation.
using TagSet = std::set<std::string, std::less<>>;

// The three tag sets, each absent until first needed. Guarded by pgTagsMutex(), which lives
// as long as the process (removing the sets leaves it in place).
extern TagSet* pgAllTags;
extern TagSet* pgTagsEnabled;
extern TagSet* pgTagsDisabled;
std::mutex& pgTagsMutex();

// The open log file, or null. Guarded by logFileMutex(); no trace call is made while it is
// held, because a trace after shutdown writes to the file itself.
extern FILE* fpLog;
std::mutex& logFileMutex();

// Process facts, set whenever a log file is opened.
constexpr size_t kProcnameFullSize = 300;
constexpr size_t kProcnameSize = 20;
constexpr size_t kPathSize = 300;
constexpr size_t kLineSize = 1024;
extern int g_pid;
extern char g_procname_full[kProcnameFullSize];
extern char g_procname[kProcnameSize];

// Length of an inline tag prefix "-name- " at the start of `text` (name length + 3), or 0.
size_t inlineTagPrefixLength(const char* text);

// `text` with every occurrence of `name` replaced by "<user>" (unchanged for an empty name).
std::string replaceName(const std::string& text, const std::string& name);

// The start values of the switches, as xlog_info reports them.
constexpr unsigned kDefaultEnabled = 0;
constexpr unsigned kDefaultOutput = XLOG_OUTPUT_CONSOLE | XLOG_OUTPUT_FILE;
constexpr unsigned kDefaultTracingLevel = XLOG_LEVEL_WARNING;
constexpr unsigned kDefaultFileLevel = XLOG_LEVEL_VERBOSE;
constexpr unsigned kDefaultLogTagLevel = XLOG_LEVEL_DEBUG;

}  // namespace XLOG_NAMESPACE
