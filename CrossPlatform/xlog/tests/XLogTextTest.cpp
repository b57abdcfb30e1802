// Text helpers: length marks, names shown for function signatures, time fields, split,
// process names, inline tags and redaction.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "CrossPlatform/xlog/src/XLogState.h"
#include "Platform/plist/Unicode.h"

namespace vurov {
namespace {

// The numbers add up to a full buffer: 1010 characters of text, 12 of " (truncated)" and one last
// character make 1023, and the terminating null takes byte 1024.
TEST(XLogText, LongMessageIsCutWithTruncatedMark) {
  const std::string longText(2000, 'a');
  struct Case {
    const char* format;
    // A line break at the end of the format survives the cut and follows the mark; without one,
    // the mark is followed by a space.
    char last;
  } cases[] = {{"%s", ' '}, {"%s\n", '\n'}};
  for (const Case& c : cases) {
    char buffer[1024];
    int length = snprintf_logerr(buffer, sizeof buffer, c.format, longText.c_str());
    SCOPED_TRACE(c.format);
    EXPECT_EQ(length, 1023);
    ASSERT_EQ(std::strlen(buffer), 1023u);
    EXPECT_EQ(std::string(buffer, 1010), std::string(1010, 'a'));
    EXPECT_EQ(std::string(buffer + 1010, 12), " (truncated)");
    EXPECT_EQ(buffer[1022], c.last);
  }
}

// vsnprintf_logerr with its arguments given here.
int formatPlain(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = vsnprintf_logerr(false, buffer, size, format, args);
  va_end(args);
  return length;
}

// A cut never splits a character: 600 of one character (of two, three or four bytes) after
// 0 to 3 ASCII bytes, so the cut falls on each byte of a character, through both formatters
// and into a buffer too small for a mark. What stays is the text's start, short of the cut
// by less than one character, then the mark.
TEST(XLogText, ACutTextEndsOnACharacterBoundary) {
  struct Formatter {
    const char* name;
    int (*format)(char*, size_t, const char*, ...);
  };
  const Formatter formatters[] = {{"snprintf_logerr", &snprintf_logerr}, {"vsnprintf_logerr", &formatPlain}};
  struct Cut {
    size_t size;
    const char* format;
    std::string mark;
  };
  // The mark includes its closing space or line break, 13 bytes in all. The 16-byte case expects
  // no mark, only a cut on a character boundary.
  const Cut cuts[] = {{1024, "%s", " (truncated) "}, {1024, "%s\n", " (truncated)\n"}, {16, "%s", ""}};
  for (const char* character : {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"}) {
    std::string repeated;
    // Even the two-byte character gives 1200 bytes, more than the largest buffer holds, so every
    // combination is cut.
    for (int i = 0; i < 600; ++i) repeated += character;
    for (size_t ascii = 0; ascii < 4; ++ascii) {
      const std::string text = std::string(ascii, 'a') + repeated;
      for (const Formatter& formatter : formatters) {
        for (const Cut& cut : cuts) {
          SCOPED_TRACE(std::string(formatter.name) + " of " + std::to_string(std::strlen(character)) +
                       "-byte characters after " + std::to_string(ascii) + " ASCII bytes into " +
                       std::to_string(cut.size) + " bytes, format " + cut.format);
          // Sized for the largest case; the formatter is told cut.size, so the small case uses
          // only the first 16 bytes.
          char buffer[1024];
          const int length = formatter.format(buffer, cut.size, cut.format, text.c_str());
          const std::string line(buffer);
          ASSERT_EQ(static_cast<size_t>(length), line.size());
          EXPECT_TRUE(plist::unicode::isValidUtf8(line)) << line;
          ASSERT_GE(line.size(), cut.mark.size());
          EXPECT_EQ(line.substr(line.size() - cut.mark.size()), cut.mark);
          const std::string kept = line.substr(0, line.size() - cut.mark.size());
          EXPECT_EQ(text.compare(0, kept.size(), kept), 0);
          // Keeps the formatter from dropping more than it must. With 1024 bytes and a 13-byte
          // mark there is room for 1010; three-byte characters with no ASCII before them fill
          // 1008, and 1008 + 3 > 1010 passes. Dropping one more character leaves 1005, and 1008 >
          // 1010 fails.
          EXPECT_GT(kept.size() + std::strlen(character), cut.size - 1 - cut.mark.size());
        }
      }
    }
  }
}

// The boundary of the cut: 1023 characters and the terminating null fill the buffer exactly, so
// nothing is lost and no mark may replace text.
TEST(XLogText, ExactFitIsNotMarked) {
  const std::string text(1023, 'b');
  char buffer[1024];
  EXPECT_EQ(snprintf_logerr(buffer, sizeof buffer, "%s", text.c_str()), 1023);
  EXPECT_EQ(std::string(buffer), text);
}

TEST(XLogText, FormatterErrorIsMarked) {
  // A wide character that the C locale cannot convert makes the formatter fail.
  const wchar_t unconvertible[] = {0x20AC, 0};
  struct Case {
    const char* format;
    char last;
  } cases[] = {{"abc%ls", ' '}, {"abc%ls\n", '\n'}};
  for (const Case& c : cases) {
    char buffer[1024];
    int length = snprintf_logerr(buffer, sizeof buffer, c.format, unconvertible);
    SCOPED_TRACE(c.format);
    ASSERT_EQ(static_cast<size_t>(length), std::strlen(buffer));
    std::string text(buffer);
    ASSERT_GE(text.size(), 19u);
    // The mark is 18 characters and the space or line break after it makes 19. What stands before
    // it is not checked, since the output of a failed conversion cannot be relied on.
    std::string mark = text.substr(text.size() - 19);
    EXPECT_EQ(mark.substr(0, 18), " (vsnprintf error)");
    EXPECT_EQ(mark.back(), c.last);
  }
}

// The results are offsets into the signature, not copies. For "bool vurov::MacOSBus::open(const
// char*, int)" the name starts at 12 and is 14 long, and the function part starts at 22, leaving
// "open". Return type, outer namespace, arguments and trailing qualifiers all fall away.
TEST(XLogText, ExtractsTheNameOfASignature) {
  struct Case {
    const char* signature;
    const char* name;
    const char* functionPart;  // "" when there is none
  } cases[] = {
      {"static void vurov::LogBuffer::shutdown()", "LogBuffer::shutdown", "shutdown"},
      {"void vurov::xlog_info()", "xlog_info", ""},
      {"bool vurov::MacOSBus::open(const char*, int)", "MacOSBus::open", "open"},
      {"void vurov::Device::read(std::function<void(int)>)", "Device::read", "read"},
      {"vurov::Job* vurov::JobQueue::take()", "JobQueue::take", "take"},
      {"deviceArrived", "deviceArrived", ""},
      {"handle deviceArrived:", "deviceArrived:", ""},
      {"void vurov::Thing::run() const", "Thing::run", "run"},
      {"void vurov::Thing::run(int) const &&", "Thing::run", "run"},
      {"void vurov::Thing::run() noexcept", "Thing::run", "run"},
      {"T vurov::Cache::get(K) [with T = int; K = long]", "Cache::get", "get"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signature);
    // 99 lies past the end of every signature in the table, so an offset that is left unset reads
    // as "no function part" below.
    size_t functionOffset = 99;
    size_t nameLength = 0;
    size_t start = xlog_extract_class_func(c.signature, &functionOffset, &nameLength);
    EXPECT_EQ(std::string(c.signature + start, nameLength), c.name);
    const size_t end = start + nameLength;
    // An offset at the name's start or outside the name means there is no separate function part,
    // as for a free function.
    std::string functionPart =
        functionOffset > start && functionOffset < end ? std::string(c.signature + functionOffset, end - functionOffset) : "";
    EXPECT_EQ(functionPart, c.functionPart);
  }
}

// The result is how much of a message repeats the function name. "shutdown now" gives 9, the name
// and the space after it, while "open: x" gives 4 because the colon stays. A following letter or
// underscore means a longer word, so "opened" gives 0.
TEST(XLogText, MatchingNameLength) {
  struct Case {
    const char* text;
    const char* name;
    size_t length;
    size_t expected;
  } cases[] = {
      {"shutdown now", "shutdown", 8, 9}, {"shutdown", "shutdown", 8, 8},    {"shutdownnow", "shutdown", 8, 0},
      {"opened", "open", 4, 0},           {"open_x", "open", 4, 0},          {"open: x", "open", 4, 4},
      {"shut", "shutdown", 8, 0},         {"stop now", "shutdown", 8, 0},    {"anything", "shutdown", 0, 0},
      {"LogBuffer::shutdown x", "LogBuffer::shutdown()", 19, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(xlog_matching_name_length(c.text, c.name, c.length), c.expected);
  }
}

// Both functions take microseconds: 1234567890 is 1234 seconds and 567890 microseconds, and the
// fraction is padded to six digits. The time zone is fixed before the date check so that the
// expected text is the same on every machine.
TEST(XLogText, TimeFields) {
  char buffer[64];
  EXPECT_STREQ(xlog_seconds_since_start(1234567890, buffer, sizeof buffer), "1234.567890");
  EXPECT_STREQ(xlog_seconds_since_start(5, buffer, sizeof buffer), "0.000005");
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 2021-03-04 05:06:07.089 UTC
  EXPECT_STREQ(xlog_time_string(1614834367089123, buffer, sizeof buffer), "2021/03/04 05:06:07.089");
}

// Each separator adds one piece, so a single space gives two empty pieces. Empty text is the
// exception and gives none.
TEST(XLogText, SplitKeepsEmptyPieces) {
  struct Case {
    std::string text;
    std::vector<std::string> parts;
  } cases[] = {
      {"", {}},
      {"+a", {"+a"}},
      {"+a -b", {"+a", "-b"}},
      {"+a  -b", {"+a", "", "-b"}},
      {"+a ", {"+a", ""}},
      {" ", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with an old entry to show that split replaces what the vector held and does not
    // append to it.
    std::vector<std::string> parts{"stale"};
    EXPECT_EQ(split(c.text, parts, ' '), c.parts.size());
    EXPECT_EQ(parts, c.parts);
  }
}

// The folder goes first, with either kind of slash, then the extension, then whatever is not an
// ASCII letter or digit. The size counts the terminating null, so size 4 leaves "abc" of "abcdef".
TEST(XLogText, ShortProcessNames) {
  struct Case {
    const char* name;
    size_t size;
    const char* expected;
  } cases[] = {
      {"/usr/bin/CorvMgrDaemon", 20, "CorvMgrDaemon"},
      {"Corv Brivel", 20, "CorvBrivel"},
      {"drv-probe.bin", 20, "drvprobe"},
      {"a.b/c.d", 20, "c"},
      {"C:\\tools\\probe.exe", 20, "probe"},
      {"abcdefghijklmnopqrstuvwxyz", 20, "abcdefghijklmnopqrs"},
      {"abcdef", 4, "abc"},
      {"/", 20, ""},
      {"caf\xc3\xa9", 20, "caf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[20];
    sanitizeProcessName(c.name, out, c.size);
    EXPECT_STREQ(out, c.expected);
  }
}

// The length covers both dashes and the space after them: "-hid- " is 6. That space is required,
// and the tag between the dashes may be neither empty nor contain a space; otherwise the result is
// 0 and the text has no inline tag.
TEST(XLogText, InlineTagPrefix) {
  struct Case {
    const char* text;
    size_t prefix;
  } cases[] = {
      {"-hid- 0x1 [R]", 6}, {"-x- y", 4}, {"-- y", 0}, {"-hid-x", 0}, {"-h d- y", 0},
      {"hid- y", 0},        {"-hid-", 0}, {"", 0},     {"-hid- ", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(inlineTagPrefixLength(c.text), c.prefix);
  }
}

// Matches are taken from the left and do not overlap: in "aaa" the first two letters are replaced
// and the third stays. An empty name leaves the text as it is.
TEST(XLogText, RedactionReplacesEveryOccurrence) {
  struct Case {
    std::string text;
    std::string name;
    std::string expected;
  } cases[] = {
      {"/home/anna/logs/anna.txt", "anna", "/home/<user>/logs/<user>.txt"},
      {"annaanna", "anna", "<user><user>"},
      {"/home/anna", "", "/home/anna"},
      {"nothing here", "anna", "nothing here"},
      {"aaa", "aa", "<user>a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(replaceName(c.text, c.name), c.expected);
  }
}

TEST(XLogText, RedactUsernameUsesTheAccountName) {
  const std::string name = XLogPlatformSpecific::username();
  // Without a name there is nothing to replace, and the expected text below could not come about.
  if (name.empty()) {
    GTEST_SKIP() << "the process's user has no account name";
  }
  // The name stands once as a whole folder and once inside a file name, so matching whole path
  // parts alone would not pass.
  EXPECT_EQ(RedactUsername("/home/" + name + "/x_" + name), "/home/<user>/x_<user>");
}

}  // namespace
}  // namespace vurov
