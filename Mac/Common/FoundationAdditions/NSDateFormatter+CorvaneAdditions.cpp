#include "Mac/Common/FoundationAdditions/NSDateFormatter+CorvaneAdditions.h"

#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "Mac/Common/FoundationAdditions/Locale.h"

namespace corv {

namespace {

icu::Locale icuLocale(const std::string& identifier) {
  std::string name = identifier;
  std::replace(name.begin(), name.end(), '-', '_');  // zh-Hans_CN -> zh_Hans_CN
  return icu::Locale(name.c_str());
}

std::unique_ptr<icu::TimeZone> icuTimeZone(const std::string& name) {
  if (name.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
  return zone;
}

// Strict parsing: the whole pattern, literals included, must match.
void makeStrict(icu::SimpleDateFormat& format) {
  format.setLenient(false);
  UErrorCode status = U_ZERO_ERROR;
  for (auto attribute : {UDAT_PARSE_ALLOW_WHITESPACE, UDAT_PARSE_ALLOW_NUMERIC, UDAT_PARSE_PARTIAL_LITERAL_MATCH,
                         UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH})
    format.setBooleanAttribute(attribute, false, status);
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

struct DateFormatter::Impl {
  std::unique_ptr<icu::SimpleDateFormat> format;
  std::string localeIdentifier;
};

DateFormatter::DateFormatter(std::string pattern, std::unique_ptr<Impl> impl)
    : pattern_(std::move(pattern)), impl_(std::move(impl)) {}

DateFormatter::~DateFormatter() = default;

std::unique_ptr<DateFormatter> DateFormatter::make(const std::string& pattern, const std::string& timeZone,
                                                   const std::string& localeIdentifier) {
  auto zone = icuTimeZone(timeZone);
  if (!zone) return nullptr;
  const std::string identifier = localeIdentifier.empty() ? Locale::current().identifier() : localeIdentifier;
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                        icuLocale(identifier), status);
  if (U_FAILURE(status)) return nullptr;
  format->adoptTimeZone(zone.release());
  makeStrict(*format);
  auto impl = std::make_unique<Impl>();
  impl->format = std::move(format);
  impl->localeIdentifier = identifier;
  return std::unique_ptr<DateFormatter>(new DateFormatter(pattern, std::move(impl)));
}

std::string DateFormatter::stringFromDate(Date date) const {
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch()).count();
  icu::UnicodeString text;
  impl_->format->format(static_cast<UDate>(ms), text);
  return utf8(text);
}

std::optional<DateFormatter::Date> DateFormatter::dateFromString(const std::string& text) const {
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition position(0);
  const UDate parsed = impl_->format->parse(input, position);
  // The whole text must match, as the platform's formatters ask.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length() || !std::isfinite(parsed) ||
      (input.isEmpty() && !pattern_.empty()))
    return std::nullopt;
  return Date(std::chrono::duration_cast<Date::duration>(
      std::chrono::milliseconds(static_cast<std::int64_t>(std::floor(parsed)))));
}

bool DateFormatter::setLocale(const std::string& identifier) {
  if (identifier.empty()) return false;
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern_),
                                                        icuLocale(identifier), status);
  if (U_FAILURE(status)) return false;
  format->setTimeZone(impl_->format->getTimeZone());
  makeStrict(*format);
  impl_->format = std::move(format);
  impl_->localeIdentifier = identifier;
  return true;
}

std::string DateFormatter::timeZone() const {
  icu::UnicodeString id;
  impl_->format->getTimeZone().getID(id);
  return utf8(id);
}

std::string DateFormatter::locale() const { return impl_->localeIdentifier; }

}  // namespace corv

namespace CorvaneAdditions {

std::unique_ptr<corv::DateFormatter> formatterWithDateFormatForTimezone(const std::optional<std::string>& format,
                                                                        const std::string& timeZone) {
  if (!format) return nullptr;
  return corv::DateFormatter::make(*format, timeZone);
}

std::unique_ptr<corv::DateFormatter> formatterWithDateFormat(const std::optional<std::string>& format) {
  return formatterWithDateFormatForTimezone(format, {});
}

std::unique_ptr<corv::DateFormatter> localFormatterWithDateFormat(const std::optional<std::string>& format) {
  return formatterWithDateFormatForTimezone(format, {});
}

std::unique_ptr<corv::DateFormatter> GMTFormatterWithDateFormat(const std::optional<std::string>& format) {
  return formatterWithDateFormatForTimezone(format, "GMT");
}

}  // namespace CorvaneAdditions
