#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "Mac/Common/FoundationAdditions/NSDateFormatter+CorvaneAdditions.h"

namespace {

using namespace std::chrono;
using CorvaneAdditions::GMTFormatterWithDateFormat;
using CorvaneAdditions::formatterWithDateFormat;
using CorvaneAdditions::formatterWithDateFormatForTimezone;
using CorvaneAdditions::localFormatterWithDateFormat;

// 2001-01-01 00:00:00 UTC, the platform's reference date.
const system_clock::time_point kReferenceDate{seconds(978307200)};

// Sets TZ for one test and puts the former value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
  }
  ~ScopedTimeZone() {
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
  }

 private:
  std::optional<std::string> old_;
};

TEST(DateFormatter, MissingPatternGivesNoFormatter) {
  EXPECT_EQ(formatterWithDateFormat(std::nullopt), nullptr);
  EXPECT_EQ(localFormatterWithDateFormat(std::nullopt), nullptr);
  EXPECT_EQ(GMTFormatterWithDateFormat(std::nullopt), nullptr);
  EXPECT_EQ(formatterWithDateFormatForTimezone(std::nullopt, "GMT"), nullptr);
  EXPECT_EQ(formatterWithDateFormatForTimezone("yyyy", "Not/AZone"), nullptr);
}

TEST(DateFormatter, GMTFormatterFormatsAndParsesTheBackupStamp) {
  auto formatter = GMTFormatterWithDateFormat("yyyyMMdd'T'HHmmss'Z'");
  ASSERT_NE(formatter, nullptr);
  ASSERT_TRUE(formatter->setLocale("en_US"));
  EXPECT_EQ(formatter->timeZone(), "GMT");
  EXPECT_EQ(formatter->dateFormat(), "yyyyMMdd'T'HHmmss'Z'");
  EXPECT_EQ(formatter->stringFromDate(kReferenceDate), "20010101T000000Z");
  EXPECT_EQ(formatter->stringFromDate(kReferenceDate + hours(37) + minutes(4) + seconds(5) + milliseconds(999)),
            "20010102T130405Z");

  EXPECT_EQ(formatter->dateFromString("20010102T130405Z"), kReferenceDate + hours(37) + minutes(4) + seconds(5));
  // The whole text must match the pattern.
  for (const char* text : {"", "2001", "20010102T1304", "20010102T130405Zjunk", "2001-01-02T13:04:05Z", "20011302T000000Z"})
    EXPECT_EQ(formatter->dateFromString(text), std::nullopt) << text;
}

TEST(DateFormatter, SystemTimeZoneFollowsTZ) {
  ScopedTimeZone zone("Asia/Tokyo");
  for (auto make : {&formatterWithDateFormat, &localFormatterWithDateFormat}) {
    auto formatter = make("yyyy-MM-dd HH:mm");
    ASSERT_NE(formatter, nullptr);
    EXPECT_EQ(formatter->timeZone(), "Asia/Tokyo");
    EXPECT_EQ(formatter->stringFromDate(kReferenceDate), "2001-01-01 09:00");
  }
  auto gmt = GMTFormatterWithDateFormat("yyyy-MM-dd HH:mm");
  ASSERT_NE(gmt, nullptr);
  EXPECT_EQ(gmt->stringFromDate(kReferenceDate), "2001-01-01 00:00");
}

TEST(DateFormatter, NamesFollowTheLocale) {
  struct Row {
    const char* locale;
    const char* text;
  };
  const Row rows[] = {
      {"en_US", "Monday, January 1, 2001 at 12:00 AM"},
      {"de_DE", "Montag, Januar 1, 2001 at 12:00 AM"},
      {"fr_FR", "lundi, janvier 1, 2001 at 12:00 AM"},
      {"en_US_POSIX", "Monday, January 1, 2001 at 12:00 AM"},
  };
  auto formatter = formatterWithDateFormatForTimezone("EEEE', 'MMMM' 'd', 'yyyy' at 'h':'mm' 'a", "UTC");
  ASSERT_NE(formatter, nullptr);
  for (const auto& row : rows) {
    ASSERT_TRUE(formatter->setLocale(row.locale)) << row.locale;
    EXPECT_EQ(formatter->locale(), row.locale);
    EXPECT_EQ(formatter->stringFromDate(kReferenceDate), row.text) << row.locale;
  }
  EXPECT_FALSE(formatter->setLocale(""));
}

TEST(DateFormatter, DefaultLocaleIsTheUsersLocale) {
  const char* old = std::getenv("LC_ALL");
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  auto formatter = formatterWithDateFormatForTimezone("yyyy", "GMT");
  if (saved) setenv("LC_ALL", saved->c_str(), 1);
  else unsetenv("LC_ALL");
  ASSERT_NE(formatter, nullptr);
  EXPECT_EQ(formatter->locale(), "zh-Hans_CN");
}

}  // namespace
