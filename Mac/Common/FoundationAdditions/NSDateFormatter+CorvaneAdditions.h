#pragma once
// Date formatters for a pattern in the Unicode date-pattern syntax ("yyyy-MM-dd'T'HH:mm:ss",
// "MMMM d, yyyy") and a time zone, built on ICU.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace corv {

class DateFormatter {
 public:
  using Date = std::chrono::system_clock::time_point;

  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  // nullptr when the pattern or the time zone is not usable. An empty timeZone is the
  // system's time zone ($TZ, else the system setting); an empty locale the user's locale.
  static std::unique_ptr<DateFormatter> make(const std::string& pattern, const std::string& timeZone = {},
                                             const std::string& localeIdentifier = {});

  std::string stringFromDate(Date date) const;
  // nullopt when the text does not match the pattern.
  std::optional<Date> dateFromString(const std::string& text) const;

  // Locale identifiers of the form en_US, zh-Hans_CN or en_US_POSIX. false for an empty one.
  bool setLocale(const std::string& identifier);

  const std::string& dateFormat() const { return pattern_; }
  // The time zone's identifier ("GMT", "Europe/Paris").
  std::string timeZone() const;
  std::string locale() const;

 private:
  struct Impl;
  explicit DateFormatter(std::string pattern, std::unique_ptr<Impl> impl);

  std::string pattern_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corv

namespace CorvaneAdditions {

// A new formatter with that pattern and time zone; nullptr for a missing pattern.
std::unique_ptr<corv::DateFormatter> formatterWithDateFormatForTimezone(const std::optional<std::string>& format,
                                                                        const std::string& timeZone);
// The same in the system time zone.
std::unique_ptr<corv::DateFormatter> formatterWithDateFormat(const std::optional<std::string>& format);
std::unique_ptr<corv::DateFormatter> localFormatterWithDateFormat(const std::optional<std::string>& format);
// The same in the time zone named "GMT".
std::unique_ptr<corv::DateFormatter> GMTFormatterWithDateFormat(const std::optional<std::string>& format);

}  // namespace CorvaneAdditions
