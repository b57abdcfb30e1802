/*
 * Converts between the text form of a date and seconds since 2001-01-01T00:00:00Z by way of a day
 * number. parse reads the fields with a Cursor, checks their ranges and turns the date into days
 * with daysFromCivil. format floors the seconds, splits them into days and a time of day, and
 * calls civilFromDays, the inverse. Both day functions count from 1970, so kReferenceDays is
 * subtracted on the way in and added on the way out.
 */
#include "Platform/plist/DateText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace plist::datetext {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts a leap day at the end of its year. 2001-01-01 becomes
  // year 2000, era 5, day-of-year 306, so 5 * 146097 + 306 - 719468 = 11323, the value of
  // kReferenceDays.
  y -= m <= 2;
  // Shifting negative years first makes the division round down: year -1 belongs to era -1, and
  // yoe stays within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days before dividing by 365; the last day of an era, 146096,
  // thus gives year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

constexpr std::int64_t kReferenceDays = 11323;  // 2001-01-01 in days since 1970-01-01

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  // The position moves only on success, but out may be overwritten even when this fails.
  bool digits(std::size_t n, unsigned& out) {
    if (s_.size() - i_ < n) return false;
    out = 0;
    for (std::size_t k = 0; k < n; ++k) {
      char c = s_[i_ + k];
      if (c < '0' || c > '9') return false;
      out = out * 10 + static_cast<unsigned>(c - '0');
    }
    i_ += n;
    return true;
  }
  bool take(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool atEnd() const { return i_ == s_.size(); }
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  // Does not check the end: call it only after peek has shown a character, or the subtraction in
  // digits would wrap around.
  void advance() { ++i_; }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::optional<double> parse(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  Cursor c(text);
  unsigned year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  double fraction = 0;
  // Each part is read only when its separator is present, and the rest keep their defaults:
  // "2024Z" means 2024-01-01T00:00:00Z.
  if (!c.digits(4, year)) return std::nullopt;
  if (c.take('-')) {
    if (!c.digits(2, month)) return std::nullopt;
    if (c.take('-')) {
      if (!c.digits(2, day)) return std::nullopt;
      if (c.take('T')) {
        if (!c.digits(2, hour)) return std::nullopt;
        if (c.take(':')) {
          if (!c.digits(2, minute)) return std::nullopt;
          if (c.take(':')) {
            if (!c.digits(2, second)) return std::nullopt;
            if (c.take('.')) {
              double scale = 0.1;
              bool any = false;
              while (c.peek() >= '0' && c.peek() <= '9') {
                fraction += (c.peek() - '0') * scale;
                scale /= 10;
                any = true;
                c.advance();
              }
              if (!any) return std::nullopt;
            }
          }
        }
      }
    }
  }
  if (!c.take('Z') || !c.atEnd()) return std::nullopt;
  // The month is tested first because daysInMonth indexes its table with it.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  std::int64_t days = daysFromCivil(year, month, day) - kReferenceDays;
  // Earlier dates have negative days but still add the time of day: 2000-12-31T23:59:59.5Z gives
  // -86400 + 86399 + 0.5 = -0.5.
  std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return static_cast<double>(seconds) + fraction;
}

std::optional<std::string> format(double secondsSinceReferenceDate) {
  if (!std::isfinite(secondsSinceReferenceDate)) return std::nullopt;
  double whole = std::floor(secondsSinceReferenceDate);
  // Years 0000-9999 lie well within +-4e11 seconds; check before converting to integer.
  if (whole < -7.0e11 || whole > 3.0e11) return std::nullopt;
  std::int64_t s = static_cast<std::int64_t>(whole);
  // Rounds down for negative s, so rem stays within 0 to 86399: -0.5 floors to -1, giving day -1
  // and 23:59:59.
  std::int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  std::int64_t rem = s - days * 86400;
  std::int64_t y;
  unsigned m, d;
  civilFromDays(days + kReferenceDays, y, m, d);
  if (y < 0 || y > 9999) return std::nullopt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(y), m, d,
                static_cast<int>(rem / 3600), static_cast<int>(rem / 60 % 60),
                static_cast<int>(rem % 60));
  return std::string(buf);
}

}  // namespace plist::datetext
