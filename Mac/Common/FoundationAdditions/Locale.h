#pragma once
// The user's locale as an identifier of the form language[-Script][_REGION]
// (en_US, zh-Hans_CN, de), taken on Linux from LC_ALL, LC_MESSAGES or LANG.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corv {

class Locale {
 public:
  using Environment = std::function<const char*(const char* name)>;

  explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}

  // The locale of the process environment (LC_ALL, then LC_MESSAGES, then LANG); "en"
  // for the C and POSIX locales or when none is set.
  static Locale current(const Environment& environment = nullptr);
  // The identifier for a POSIX locale name: codeset dropped, Chinese regions given
  // their script (zh_CN -> zh-Hans_CN, zh_TW -> zh-Hant_TW), "@latin"/"@cyrillic" as
  // script (sr_RS@latin -> sr-Latn_RS).
  static std::string identifierFromPosixName(std::string_view name);

  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

}  // namespace corv
