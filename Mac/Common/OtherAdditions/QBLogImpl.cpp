#include "Mac/Common/OtherAdditions/QBLogImpl.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>

#include "Platform/ipc/LogFormat.h"

QBLogImpl& QBLogImpl::sharedInstance() {
  static QBLogImpl instance;  // created once, thread-safe
  return instance;
}

QBLogImpl::QBLogImpl() {
  writer_ = [](std::string_view line) {
    syslog(LOG_NOTICE, "%.*s", static_cast<int>(line.size()), line.data());
  };
}

void QBLogImpl::setLevelToEnabled(const std::string& level, bool enabled) {
  std::lock_guard lock(mutex_);
  levelEnabled_[level] = enabled;
}

bool QBLogImpl::isLevelEnabled(const std::string& level) {
  std::lock_guard lock(mutex_);
  auto [it, inserted] = levelEnabled_.try_emplace(level, false);
  return it->second;
}

void QBLogImpl::setPrefixForLevel(const std::string& prefix, const std::string& level) {
  std::lock_guard lock(mutex_);
  levelPrefixes_[level] = prefix;
}

std::string QBLogImpl::prefixForLevel(const std::string& level) {
  std::lock_guard lock(mutex_);
  auto it = levelPrefixes_.find(level);
  return it == levelPrefixes_.end() ? std::string() : it->second;
}

void QBLogImpl::logWithPrefix(std::string_view message, std::string_view prefix) {
  std::string line;
  line.reserve(prefix.size() + message.size());
  line.append(prefix).append(message);
  Writer writer;
  {
    std::lock_guard lock(mutex_);
    writer = writer_;
  }
  writer(line);
}

void QBLogImpl::setWriter(Writer writer) {
  std::lock_guard lock(mutex_);
  writer_ = std::move(writer);
}

void QBEnableLevel(const char* level) { QBSetLevelEnabled(level, true); }
void QBDisableLevel(const char* level) { QBSetLevelEnabled(level, false); }

void QBSetLevelEnabled(const char* level, bool enabled) {
  if (level) QBLogImpl::sharedInstance().setLevelToEnabled(level, enabled);
}

void QBEnableLevels(const std::vector<std::string>& levels) {
  for (const auto& level : levels) QBLogImpl::sharedInstance().setLevelToEnabled(level, true);
}

bool QBIsLevelEnabled(const char* level) { return !level || QBLogImpl::sharedInstance().isLevelEnabled(level); }

void QBSetLevelPrefix(const char* level, const char* prefix) {
  if (level) QBLogImpl::sharedInstance().setPrefixForLevel(prefix ? prefix : "", level);
}

void QBLog_(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = ipc::formatForLog(format, args);
  va_end(args);
  QBLogImpl::sharedInstance().logWithPrefix(message, "");
}

void QBLogErr_(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = ipc::formatForLog(format, args);
  va_end(args);
  QBLogImpl::sharedInstance().logWithPrefix(message, "*** ERROR ***:");
}

void QBLogLevel_(const char* level, const char* format, ...) {
  if (!QBIsLevelEnabled(level)) return;
  va_list args;
  va_start(args, format);
  std::string message = ipc::formatForLog(format, args);
  va_end(args);
  QBLogImpl::sharedInstance().logWithPrefix(message, level ? QBLogImpl::sharedInstance().prefixForLevel(level) : "");
}
