// The log file of one build: opening it, its records, flushing, the information block,
// initialisation and the operations that switch outputs or dump the memory store.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "CrossPlatform/xlog/src/LogBuffer.h"
#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "CrossPlatform/xlog/src/XLogState.h"

namespace XLOG_NAMESPACE {

// Keeps one log file per process, writes records to it and switches it on and off. xLogInit and
// SetTraceOutput open a default-named file for file output, and DumpLog opens one for the length
// of a dump; xlog_output_to_file turns packed messages into its lines. fpLog and the process
// fields below are shared under logFileMutex, which is not recursive. Because a trace call may
// itself reach code that takes that lock, messages about the file are traced after it is released.
// A failed write or flush closes the file, and records are dropped until another is opened.
FILE* fpLog = nullptr;
int g_pid = 0;
char g_procname_full[kProcnameFullSize] = {};
char g_procname[kProcnameSize] = {};

std::mutex& logFileMutex() {
  static std::mutex* mutex = new std::mutex;  // lives as long as the process
  return *mutex;
}

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// The errors of a failed write or flush and of the close that follows it.
struct FileFailure {
  int operationErrno = 0;
  int closeErrno = 0;  // 0 when the close succeeded
};

// Closes the log file after a failed operation. The file lock is held by the caller.
FileFailure closeAfterFailureLocked() {
  FileFailure failure;
  // errno is read before fclose, which may overwrite it, so the cause of the first failure is kept
  // apart from that of the close.
  failure.operationErrno = errno;
  if (fpLog != nullptr) {
    if (std::fclose(fpLog) != 0) {
      // A failed close that leaves errno at 0 is recorded as EIO, since 0 means that the close
      // succeeded.
      failure.closeErrno = errno != 0 ? errno : EIO;
    }
    fpLog = nullptr;
  }
  return failure;
}

// The lines of LogFpErrorAndClose, written once the file lock is released.
void reportFailure(const FileFailure& failure, const char* operation, const char* where) {
  static constexpr char kSignature[] = "void " XLOG_MODULE_NAME "::LogFpErrorAndClose(const char*, const char*)";
  xTrace2a("xlog", XLOG_LEVEL_ERROR, kSignature, "%s failed in %s, errno=%d", operation, where,
           failure.operationErrno);
  if (failure.closeErrno != 0) {
    xTrace2a("xlog", XLOG_LEVEL_ERROR, kSignature, "fclose failed after %s failure in %s, errno=%d",
             operation, where, failure.closeErrno);
  }
}

bool logFileOpen() {
  std::lock_guard lock(logFileMutex());
  return fpLog != nullptr;
}

void closeLogFile() {
  std::lock_guard lock(logFileMutex());
  if (fpLog != nullptr) {
    std::fclose(fpLog);
    fpLog = nullptr;
  }
}

std::string localTimeText(const char* format, time_t when) {
  struct tm local {};
  localtime_r(&when, &local);
  char text[128];
  size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

// Opens `path` for writing, created with owner-only access or emptied.
FILE* createLogFile(const char* path) {
  // O_TRUNC does the emptying, because fdopen with "w+" does not truncate; O_RDWR matches the
  // access that mode asks for. O_CLOEXEC keeps the descriptor out of programs the process starts
  // with exec.
  int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return nullptr;
  }
  FILE* file = ::fdopen(fd, "w+");
  if (file == nullptr) {
    ::close(fd);
  }
  return file;
}

}  // namespace

// Writes one packed message as one or more lines. `packed` holds tag, signature and message back
// to back, each ended by a zero byte, so all three must be present even when empty.
void xlog_output_to_file(int64_t time1, int64_t time2, unsigned thread, unsigned level, const char* packed) {
  FileFailure failure;
  {
    std::lock_guard lock(logFileMutex());
    if (fpLog == nullptr) {
      return;
    }
    const char* tagField = packed;
    size_t tagFieldLength = std::strlen(tagField);
    const char* signature = tagField + tagFieldLength + 1;
    const char* message = signature + std::strlen(signature) + 1;

    // A tag inside the message replaces the stored one: for "-net- open done" the prefix is 6, the
    // tag field becomes the 5 characters "-net-" and the message goes on at "open done".
    if (size_t prefix = inlineTagPrefixLength(message); prefix != 0) {
      tagField = message;
      tagFieldLength = prefix - 1;  // "-" name "-"
      message += prefix;
    }

    size_t functionOffset = 0;
    size_t nameLength = 0;
    const size_t nameStart = xlog_extract_class_func(signature, &functionOffset, &nameLength);
    const size_t nameEnd = nameStart + nameLength;
    // The line already shows the function name, so a message that starts with it loses it. For
    // "void Foo::open(int)" nameStart is 5, nameEnd 14 and functionOffset 10, so "open done"
    // becomes "done". The offset is 0 without "::" and lies past the name when only a parameter
    // type has one.
    if (functionOffset > nameStart && functionOffset < nameEnd) {
      message += xlog_matching_name_length(message, signature + functionOffset, nameEnd - functionOffset);
    }
    message += xlog_matching_name_length(message, signature + nameStart, nameLength);

    char seconds[32];
    char when[48];
    xlog_seconds_since_start(time1, seconds, sizeof seconds);
    xlog_time_string(time2, when, sizeof when);

    bool first = true;
    const char* piece = message;
    // Each line of the message becomes a record, with ">" in place of the name from the second on:
    // "a\nb" from f gives "f a" and "> b". An empty message still gives one record, while a
    // newline at the end adds none.
    do {
      const char* newline = std::strchr(piece, '\n');
      const size_t pieceLength = newline != nullptr ? static_cast<size_t>(newline - piece) : std::strlen(piece);
      char record[kLineSize];
      snprintf_logerr(record, sizeof record, "%s\t%s\t%d\t<%05d>.%s.%s\t%d\t%-20.*s\t%.*s %.*s\n", seconds, when,
                      g_pid, static_cast<int>(thread), XLOG_MODULE_NAME, g_procname, static_cast<int>(level),
                      static_cast<int>(tagFieldLength), tagField, first ? static_cast<int>(nameLength) : 1,
                      first ? signature + nameStart : ">", static_cast<int>(pieceLength), piece);
      if (std::fputs(record, fpLog) < 0) {
        failure = closeAfterFailureLocked();
        break;
      }
      first = false;
      piece = newline != nullptr ? newline + 1 : nullptr;
    } while (piece != nullptr && *piece != '\0');
  }
  if (failure.operationErrno != 0 || failure.closeErrno != 0) {
    reportFailure(failure, "fputs", "output_to_file");
  }
}

void xlog_output_flush(const char* where) {
  FileFailure failure;
  bool failed = false;
  {
    std::lock_guard lock(logFileMutex());
    // No open file counts as nothing to flush. After a failed flush the file is closed, so the
    // failure is not reported again at each later flush.
    if (fpLog == nullptr || std::fflush(fpLog) == 0) {
      return;
    }
    failure = closeAfterFailureLocked();
    failed = true;
  }
  if (failed) {
    reportFailure(failure, "fflush", where);
  }
}

// The caller must not hold the file lock and must call this while errno still belongs to the
// failed operation.
void LogFpErrorAndClose(const char* operation, const char* where) {
  FileFailure failure;
  {
    std::lock_guard lock(logFileMutex());
    failure = closeAfterFailureLocked();
  }
  reportFailure(failure, operation, where);
}

void xlog_info() {
  const char* const function = __PRETTY_FUNCTION__;
  xTrace2a("xlog", XLOG_LEVEL_INFO, function, "----------------------------------------");
  xTrace2a("xlog", XLOG_LEVEL_INFO, function, "%s", localTimeText("%c %Z", std::time(nullptr)).c_str());

  std::string procname;
  std::string procnameFull;
  {
    std::lock_guard lock(logFileMutex());
    procname = g_procname;
    procnameFull = g_procname_full;
  }
  // Both levels are set to INFO so that they do not stop the two settings lines, and the former
  // values are what gets printed. No return may come between here and the two stores that put them
  // back.
  const unsigned tracingLevel = gTracingLevel.exchange(XLOG_LEVEL_INFO);
  const unsigned fileLevel = gFileLevel.exchange(XLOG_LEVEL_INFO);
  xTrace2a("xlog", XLOG_LEVEL_INFO, function, "procname=%s namespace=%s logginglevel=%d loggingoutput=%d fileLevel=%d",
           procname.c_str(), XLOG_MODULE_NAME, static_cast<int>(tracingLevel), static_cast<int>(gTracingOutput.load()),
           static_cast<int>(fileLevel));
  xTrace2a("xlog", XLOG_LEVEL_INFO, function,
           "defaultEnabled=%d, defaultOutput=%d, defaultLevel=%d, defaultFileLevel=%d", kDefaultEnabled, kDefaultOutput,
           kDefaultTracingLevel, kDefaultFileLevel);
  gTracingLevel.store(tracingLevel);
  gFileLevel.store(fileLevel);

  if (!procnameFull.empty() && procnameFull != procname) {
    xTrace2a("xlog", XLOG_LEVEL_INFO, function, "exe=%s", procnameFull.c_str());
  }
  if (int64_t start = XLogPlatformSpecific::getProcessStartTime(); start != 0) {
    xTrace2a("xlog", XLOG_LEVEL_INFO, function, "procstart=%s",
             localTimeText("%c %Z", static_cast<time_t>(start)).c_str());
  }

  std::string tags;
  {
    // The list is built under the tag lock and traced after it, since consoleAllowedForTag takes
    // the same lock within the trace call. With net enabled, gfx disabled and the rest off, the
    // text is " -* +net -gfx", the notation xLogInit reads.
    std::lock_guard lock(pgTagsMutex());
    if (gTagsAllDisabled.load(kRelaxed)) {
      tags += " -*";
    }
    if (pgTagsEnabled != nullptr) {
      for (const std::string& tag : *pgTagsEnabled) {
        tags += " +" + tag;
      }
    }
    if (pgTagsDisabled != nullptr) {
      for (const std::string& tag : *pgTagsDisabled) {
        tags += " -" + tag;
      }
    }
  }
  xTrace2a("xlog", XLOG_LEVEL_INFO, function, "tags=%s", tags.c_str());
}

// Opens `path`, or for null a new file in the log folder. Failure shows only in trace lines, so a
// caller that needs the result asks logFileOpen() afterwards. The file and tag locks must be free
// on entry.
void open_logfile(const char* path) {
  const char* const function = __PRETTY_FUNCTION__;
  {
    // The log thread reads these while it writes records.
    std::lock_guard lock(logFileMutex());
    g_pid = XLogPlatformSpecific::getProcessId();
    XLogPlatformSpecific::getProcessName(g_procname_full, sizeof g_procname_full);
    sanitizeProcessName(g_procname_full, g_procname, sizeof g_procname);
  }

  char filePath[kPathSize];
  std::string procname;
  {
    std::lock_guard lock(logFileMutex());
    procname = g_procname;
  }
  if (path == nullptr) {
    if (!XLogPlatformSpecific::getLogPath(filePath, sizeof filePath)) {
      xTrace2a("xlog", XLOG_LEVEL_ERROR, function, "Could not get path for log files");
      if (logFileOpen()) {
        xlog_info();
      }
      return;
    }
    // The name is appended straight to the folder, which must therefore end in its own separator.
    const size_t folderLength = strnlen(filePath, sizeof filePath);
    std::snprintf(filePath + folderLength, sizeof filePath - folderLength, "xlog_%s_%u_%s_%s.dblog",
                  localTimeText("%Y%m%d_%H%M%S", std::time(nullptr)).c_str(), static_cast<unsigned>(XLogPlatformSpecific::getProcessId()),
                  procname.c_str(), XLOG_MODULE_NAME);
  } else {
    std::snprintf(filePath, sizeof filePath, "%s", path);
  }

  bool alreadyOpen = false;
  bool created = false;
  {
    std::lock_guard lock(logFileMutex());
    // Checking and opening under one lock keeps two threads from both creating a file. An open
    // file is never replaced here.
    if (fpLog != nullptr) {
      alreadyOpen = true;
    } else {
      fpLog = createLogFile(filePath);
      created = fpLog != nullptr;
    }
  }
  if (alreadyOpen) {
    xTrace2a("xlog", XLOG_LEVEL_ERROR, function, "Logfile already open, not reopening");
    return;
  }
  if (!created) {
    xTrace2a("xlog", XLOG_LEVEL_ERROR, function, "Could not create log file %s", RedactUsername(filePath).c_str());
    return;
  }
  xlog_info();
  xTrace2a("xlog", XLOG_LEVEL_INFO, function, "logfile=%s", RedactUsername(filePath).c_str());
}

void xLogInit() {
  {
    std::lock_guard lock(pgTagsMutex());
    if (pgTagsEnabled == nullptr) {
      pgTagsEnabled = new TagSet;
    }
    if (pgTagsDisabled == nullptr) {
      pgTagsDisabled = new TagSet;
    }
  }
  std::string tagSpec;
  unsigned tagLevel = gLogTagLevel.load(kRelaxed);
  const bool haveTagSpec = XLogPlatformSpecific::initTags(tagSpec, tagLevel);
  gLogTagLevel.store(tagLevel, kRelaxed);
  if (haveTagSpec) {
    std::vector<std::string> items;
    if (split(tagSpec, items, ' ') > 0) {
      std::lock_guard lock(pgTagsMutex());
      // A list starts from all tags enabled unless "-*" occurs: "+net" alone shuts nothing out,
      // while "-* +net" lets only net pass above the tracing level.
      gTagsAllDisabled.store(false, kRelaxed);
      for (const std::string& item : items) {
        // Items apply from left to right, and "-*" forgets the ones before it, so "+net -*" ends
        // with net disabled too. Empty items from doubled spaces, and a lone sign, match no
        // branch.
        if (item == "-*") {
          gTagsAllDisabled.store(true, kRelaxed);
          pgTagsEnabled->clear();
          pgTagsDisabled->clear();
        } else if (item.size() > 1 && item[0] == '+') {
          // The name leaves the other set, so the last item for a tag decides; in
          // consoleAllowedForTag a leftover disabled entry would win.
          pgTagsEnabled->insert(item.substr(1));
          pgTagsDisabled->erase(item.substr(1));
        } else if (item.size() > 1 && item[0] == '-') {
          pgTagsDisabled->insert(item.substr(1));
          pgTagsEnabled->erase(item.substr(1));
        }
      }
    }
  }

  const bool fileMode = (gTracingOutput.load(kRelaxed) & XLOG_OUTPUT_FILE) != 0;
  LogBuffer::set_continuous_output(fileMode);
  if (!fileMode) {
    xlog_info();
  } else {
    open_logfile(nullptr);
    std::string procname;
    {
      std::lock_guard lock(logFileMutex());
      procname = g_procname;
    }
    // Runs after open_logfile, which fills g_procname; before it the name could still be empty.
    XLogPlatformSpecific::purgeOldLogFiles(procname.c_str(), XLOG_MODULE_NAME);
  }
}

// Writes the memory store to `path`. Returns 0 when dumped, 1 when file output is on, 2 when
// memory output is off, and 3 when the path is null or the file cannot be created. With logging
// off the dump still runs without its messages.
unsigned DumpLog(const char* path) {
  const char* const function = __PRETTY_FUNCTION__;
  const unsigned output = gTracingOutput.load(kRelaxed);
  const bool logging = GetLoggingEnabled();
  if (output & XLOG_OUTPUT_FILE) {
    if (logging) {
      xTrace2a("xlog", XLOG_LEVEL_INFO, function,
               "skipping dumping log because we are in XLOG_OUTPUT_FILE mode, mode=%d", static_cast<int>(output));
    }
    return 1;
  }
  if (!(output & XLOG_OUTPUT_MEMORY)) {
    if (logging) {
      xTrace2a("xlog", XLOG_LEVEL_INFO, function,
               "skipping dumping log because we are not in XLOG_OUTPUT_MEMORY mode, mode=%d",
               static_cast<int>(output));
    }
    return 2;
  }
  const std::string redacted = RedactUsername(path != nullptr ? path : "");
  if (logging) {
    xTrace2a("xlog", XLOG_LEVEL_INFO, function, "dumping log to %s", redacted.c_str());
  }
  // open_logfile refuses while a file is open, so a former one has to go first.
  closeLogFile();
  if (path != nullptr) {
    open_logfile(path);
  }
  if (path == nullptr || !logFileOpen()) {
    if (logging) {
      xTrace2a("xlog", XLOG_LEVEL_ERROR, function, "could not create dump file %s", redacted.c_str());
    }
    return 3;
  }
  LogBuffer::dump();
  closeLogFile();
  if (logging) {
    xTrace2a("xlog", XLOG_LEVEL_INFO, function, "finished dumping log to %s", redacted.c_str());
  }
  return 0;
}

void SetTraceOutput(unsigned flags) {
  const char* const function = __PRETTY_FUNCTION__;
  const unsigned previous = gTracingOutput.load(kRelaxed);
  // Traced before the store, so this line goes to the old outputs and the closing one to the new.
  xTrace2a("xlog", XLOG_LEVEL_INFO, function, "about to change flags from 0x%x to 0x%x", previous, flags);
  gTracingOutput.store(flags, kRelaxed);
  const bool fileMode = (flags & XLOG_OUTPUT_FILE) != 0;
  LogBuffer::set_continuous_output(fileMode);
  if (!fileMode) {
    closeLogFile();
  } else if (!logFileOpen()) {
    open_logfile(nullptr);
  }
  xTrace2a("xlog", XLOG_LEVEL_INFO, function, "changed flags from 0x%x to 0x%x", previous, flags);
}

}  // namespace XLOG_NAMESPACE
