#include "CrossPlatform/travex/lib/core_cpp/LogConfigurator.h"

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

// Whether a repetition in the pattern repeats another one ("a**", "(a+)*"): the matcher then
// backtracks exponentially, even on a short function name, so such a pattern is refused as
// an invalid one is. A "?" right after a repetition makes it lazy and is no repetition of
// its own; a repetition after the lazy one still repeats it ("a+?*").
bool RepeatsARepetition(const std::string& pattern) {
  std::vector<bool> groupRepeats;  // per open group: something inside it repeats
  bool afterRepetition = false;
  bool afterLazy = false;  // the repetition just before was made lazy
  bool afterRepeatingGroup = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const bool repetition = c == '*' || c == '+' || c == '?' || c == '{';
    if (repetition) {
      if (c == '?' && afterRepetition && !afterLazy) {
        afterLazy = true;
        continue;
      }
      if (afterRepetition || afterRepeatingGroup) return true;
      if (c == '{') i = std::min(pattern.find('}', i), pattern.size());
      if (!groupRepeats.empty()) groupRepeats.back() = true;
      afterRepetition = true;
      afterLazy = false;
      afterRepeatingGroup = false;
      continue;
    }
    afterRepetition = false;
    afterLazy = false;
    afterRepeatingGroup = false;
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      for (++i; i < pattern.size() && pattern[i] != ']'; ++i)
        if (pattern[i] == '\\') ++i;
    } else if (c == '(') {
      groupRepeats.push_back(false);
    } else if (c == ')' && !groupRepeats.empty()) {
      afterRepeatingGroup = groupRepeats.back();
      groupRepeats.pop_back();
      if (afterRepeatingGroup && !groupRepeats.empty()) groupRepeats.back() = true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> LogConfigurator::QualifiedName(const std::string& functionSignature) {
  static const std::string kAnonymous = "<anonymous namespace>";
  std::string text = functionSignature;
  for (auto at = text.find(kAnonymous); at != std::string::npos; at = text.find(kAnonymous, at + 1))
    text[at + 10] = '_';
  static const std::regex kSignature(R"((.*\s+){0,1}([^(]+)\(.*)");
  std::smatch match;
  if (!std::regex_match(text, match, kSignature)) return std::nullopt;
  return match[2].str();
}

LogConfigurator::CompiledEntries LogConfigurator::Compiled() const {
  std::lock_guard lock(mutex_);
  if (entries_.empty()) {
    auto entries = GetLogEntries();
    if (!entries.empty()) {
      std::vector<CompiledEntry> compiled;
      for (const auto& entry : entries) {
        std::optional<std::regex> pattern;
        try {
          if (!RepeatsARepetition(entry.pattern)) pattern.emplace(entry.pattern);
        } catch (const std::regex_error&) {
        }
        compiled.push_back({std::move(pattern), entry.level});
      }
      compiled_ = std::make_shared<const std::vector<CompiledEntry>>(std::move(compiled));
      entries_ = std::move(entries);
    }
  }
  return compiled_;
}

std::vector<LogEntry> LogConfigurator::LogEntries() const {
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
  for (const auto& entry : *compiled)
    if (entry.pattern && entry.level > maximum && std::regex_match(*name, *entry.pattern)) maximum = entry.level;
  return maximum;
}

}  // namespace corvane
