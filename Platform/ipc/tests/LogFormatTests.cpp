// Log line formatting: every conversion of the C formatter as the C formatter writes it,
// and no argument's text, whatever it holds, ending the line or starting another.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Platform/ipc/LogFormat.h"

namespace ipc {
namespace {

std::string logged(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatForLog(format, args);
  va_end(args);
  return text;
}

std::string objectLogged(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatForLog(format, args, [](const void* object) {
    return std::string("<") + static_cast<const char*>(object) + ">";
  });
  va_end(args);
  return text;
}

TEST(LogFormat, ConversionsAreWrittenAsTheCFormatterWritesThem) {
  struct Row {
    std::string got;
    const char* expected;
  };
  const Row rows[] = {
      {logged("plain text, 100%% sure"), "plain text, 100% sure"},
      {logged("%d %i %5d|%-5d|%05d", -7, 42, 3, 3, 3), "-7 42     3|3    |00003"},
      {logged("%u %x %X %o %#x", 7u, 255u, 255u, 8u, 255u), "7 ff FF 10 0xff"},
      {logged("%ld %lld %zu %jd %td %hhd %hd", -1L, 1LL << 40, static_cast<std::size_t>(12), static_cast<intmax_t>(-3),
              static_cast<ptrdiff_t>(5), 300, 70000),
       "-1 1099511627776 12 -3 5 44 4464"},
      {logged("%.2f %e %g %Lf", 3.14159, 1500.0, 0.5, static_cast<long double>(2.5)), "3.14 1.500000e+03 0.5 2.500000"},
      {logged("%*d|%-*d|%.*s|%*.*s", 4, 1, 4, 2, 3, "abcdef", 5, 2, "xyz"), "   1|2   |abc|   xy"},
      {logged("%c%c%s", 'o', 'k', "!"), "ok!"},
      {logged("%s", static_cast<const char*>(nullptr)), "(null)"},
      {logged("%ls", L"wide"), "wide"},
      {logged("unfinished %"), "unfinished %"},
      {logged("line of its own\n"), "line of its own\n"},  // the format's own text stays
      {objectLogged("%@ and %s", "value", "text"), "<value> and text"},
      {objectLogged("%@", nullptr), "(null)"},
      {logged("%@ stays"), "%@ stays"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.expected);
}

TEST(LogFormat, NoArgumentEndsTheLineOrStartsAnother) {
  struct Row {
    const char* what;
    std::string got;
    const char* expected;
  };
  const Row rows[] = {
      {"a forged line", logged("path '%s'", "/opt/app\n12:00:00 CorvMgrDaemon [Device] forged"),
       "path '/opt/app\\x0a12:00:00 CorvMgrDaemon [Device] forged'"},
      {"a carriage return", logged("%s", "a\rb"), "a\\x0db"},
      {"a tab and an escape", logged("%s", "a\tb\x1b[2Jc"), "a\\x09b\\x1b[2Jc"},
      {"a delete", logged("%s", "a\x7f"), "a\\x7f"},
      {"a character", logged("[%c]", '\n'), "[\\x0a]"},
      {"padded", logged("[%6s]", "a\nb"), "[   a\\x0ab]"},
      {"an object's description", objectLogged("%@", "x\ny"), "<x\\x0ay>"},
      {"UTF-8 stays readable", logged("%s", "Caf\xc3\xa9"), "Caf\xc3\xa9"},
      {"a backslash stays", logged("%s", "C:\\x0a"), "C:\\x0a"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.expected) << row.what;
}

// Beyond ASCII: code points that do not print (C1 controls, separators, format and bidi
// characters, private-use, unassigned and noncharacter ones) and bytes that are not UTF-8
// are written byte by byte; printable UTF-8 of any length stays.
TEST(LogFormat, WhatDoesNotPrintIsEscapedAndPrintableUtf8Stays) {
  struct Row {
    const char* what;
    const char* argument;
    const char* expected;
  };
  const Row rows[] = {
      {"next line (C1)", "a\xc2\x85" "b", "a\\xc2\\x85b"},
      {"control sequence introducer (C1)", "\xc2\x9b" "2J", "\\xc2\\x9b" "2J"},
      {"line separator", "a\xe2\x80\xa8" "b", "a\\xe2\\x80\\xa8" "b"},
      {"paragraph separator", "\xe2\x80\xa9", "\\xe2\\x80\\xa9"},
      {"right-to-left override", "x\xe2\x80\xae" "y", "x\\xe2\\x80\\xae" "y"},
      {"zero width space", "\xe2\x80\x8b", "\\xe2\\x80\\x8b"},
      {"byte order mark", "\xef\xbb\xbf" "a", "\\xef\\xbb\\xbf" "a"},
      {"private use", "\xee\x80\x80", "\\xee\\x80\\x80"},
      {"unassigned", "\xcd\xb8", "\\xcd\\xb8"},
      {"noncharacter", "\xef\xbf\xbf", "\\xef\\xbf\\xbf"},
      {"a lone continuation byte", "a\x80" "b", "a\\x80" "b"},
      {"bytes no UTF-8 has", "\xff\xfe", "\\xff\\xfe"},
      {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"an encoded surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a sequence cut at the end", "ok\xe2\x80", "ok\\xe2\\x80"},
      {"a sequence cut by ASCII", "\xe2\x80" "a", "\\xe2\\x80" "a"},
      {"Latin, Greek and CJK stay", "Caf\xc3\xa9 \xce\xa9 \xe6\x97\xa5", "Caf\xc3\xa9 \xce\xa9 \xe6\x97\xa5"},
      {"a no-break space and an emoji stay", "1\xc2\xa0" "2 \xf0\x9f\x98\x80", "1\xc2\xa0" "2 \xf0\x9f\x98\x80"},
  };
  for (const Row& row : rows) EXPECT_EQ(logged("[%s]", row.argument), std::string("[") + row.expected + "]") << row.what;
  // The format's own text is the program's: it stays as written.
  EXPECT_EQ(logged("\xe2\x80\xa8%s", "\xe2\x80\xa8"), "\xe2\x80\xa8\\xe2\\x80\\xa8");
}

}  // namespace
}  // namespace ipc
