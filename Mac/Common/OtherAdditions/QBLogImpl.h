#pragma once
// The level log facade: messages to the system log, filtered by named levels that can
// be switched on and off, each with a text prefix.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QBLogImpl {
 public:
  using Writer = std::function<void(std::string_view line)>;

  static QBLogImpl& sharedInstance();

  void setLevelToEnabled(const std::string& level, bool enabled);
  // A level never set counts as off and is recorded as off.
  bool isLevelEnabled(const std::string& level);
  void setPrefixForLevel(const std::string& prefix, const std::string& level);
  std::string prefixForLevel(const std::string& level);

  // Writes prefix followed directly by message.
  void logWithPrefix(std::string_view message, std::string_view prefix);

  // Where lines go: the system log (syslog) unless replaced; tests record them.
  void setWriter(Writer writer);

 private:
  QBLogImpl();

  std::mutex mutex_;
  std::map<std::string, bool> levelEnabled_;
  std::map<std::string, std::string> levelPrefixes_;
  Writer writer_;
};

// Plain functions over the shared facade. A null level means "no level".
void QBEnableLevel(const char* level);
void QBDisableLevel(const char* level);
void QBSetLevelEnabled(const char* level, bool enabled);
void QBEnableLevels(const std::vector<std::string>& levels);
bool QBIsLevelEnabled(const char* level);  // true for a null level
void QBSetLevelPrefix(const char* level, const char* prefix);
void QBLog_(const char* format, ...) __attribute__((format(printf, 1, 2)));
void QBLogErr_(const char* format, ...) __attribute__((format(printf, 1, 2)));
void QBLogLevel_(const char* level, const char* format, ...) __attribute__((format(printf, 2, 3)));
