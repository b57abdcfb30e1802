/*
 * Reduces a function signature to its qualified name and finds the highest level among the
 * patterns that match it. The entries and their compiled patterns form one cache, filled together
 * under the mutex on first use; matching then runs on the shared vector without the lock.
 */
#include "CrossPlatform/travex/lib/core_cpp/LogConfigurator.h"

#include <re2/re2.h>

#include <regex>
#include <vector>

namespace corvane {

namespace {

// The pattern compiled, or null when it is not one RE2 takes. Its errors are not written to
// standard error: the pattern then matches nothing, as the header says.
std::unique_ptr<const re2::RE2> Compile(const std::string& pattern) {
  re2::RE2::Options options;
  options.set_log_errors(false);
  auto compiled = std::make_unique<const re2::RE2>(pattern, options);
  if (!compiled->ok()) return nullptr;
  return compiled;
}

}  // namespace

std::optional<std::string> LogConfigurator::QualifiedName(const std::string& functionSignature) {
  static const std::string kAnonymous = "<anonymous namespace>";
  std::string text = functionSignature;
  // Index 10 is the space inside the marker; left there, the expression below would take it for
  // the end of the return type.
  for (auto at = text.find(kAnonymous); at != std::string::npos; at = text.find(kAnonymous, at + 1))
    text[at + 10] = '_';
  static const std::regex kSignature(R"((.*\s+){0,1}([^(]+)\(.*)");
  std::smatch match;
  // The first group is greedy, so "unsigned int corvane::f(int)" gives "corvane::f".
  if (!std::regex_match(text, match, kSignature)) return std::nullopt;
  return match[2].str();
}

LogConfigurator::CompiledEntries LogConfigurator::Compiled() const {
  std::lock_guard lock(mutex_);
  if (entries_.empty()) {
    auto entries = GetLogEntries();
    if (!entries.empty()) {
      std::vector<CompiledEntry> compiled;
      // An invalid pattern keeps its entry with a null pointer, which GetMaxLevel skips.
      for (const auto& entry : entries) compiled.push_back({Compile(entry.pattern), entry.level});
      compiled_ = std::make_shared<const std::vector<CompiledEntry>>(std::move(compiled));
      entries_ = std::move(entries);
    }
  }
  return compiled_;
}

std::vector<LogEntry> LogConfigurator::LogEntries() const {
  // Called before locking, since it takes the same non-recursive mutex.
  Compiled();
  std::lock_guard lock(mutex_);
  return entries_;
}

LogLevel LogConfigurator::GetMaxLevel(const std::string& functionSignature) const {
  const auto name = QualifiedName(functionSignature);
  if (!name) return 0;
  const auto compiled = Compiled();
  if (!compiled) return 0;
  LogLevel maximum = 0;
  // Matching entries of levels 2, 4 and 3 give 4; the third is not even matched, as 3 > 4 fails.
  for (const auto& entry : *compiled)
    if (entry.pattern && entry.level > maximum && re2::RE2::FullMatch(*name, *entry.pattern)) maximum = entry.level;
  return maximum;
}

}  // namespace corvane
