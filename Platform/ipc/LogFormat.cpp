/*
 * Walks a printf-style format once, copying plain text through and sending each conversion's
 * argument to snprintf. The walk rebuilds each conversion as a small format string of its own,
 * takes the argument with the type its letter and length modifier call for, and lets the append
 * templates print it and escape what was added. The argument list can only be read in order, so a
 * conversion must take exactly what the caller passed for it, or the later ones read the wrong
 * values.
 */
#include "Platform/ipc/LogFormat.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <utility>

#include "Platform/ipc/LogText.h"

// The format is walked one conversion at a time: each takes its argument from the list by
// the type its length modifier names and is printed by the C formatter.
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

namespace ipc {
namespace {

// The text so far, and whether a conversion failed (a wide character the locale cannot write).
struct Output {
  std::string text;
  // Once set it stays set: the walk goes on after a failed conversion, and the text around it is
  // still returned.
  bool failed = false;
};

enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble };

template <typename T>
void appendConversion(Output& out, const std::string& spec, const int* stars, int starCount, T value);

// Remembers where the new text starts, so that only this argument is escaped. Without the offset a
// tab or line end in the format itself would be rewritten as well. Escaping comes after padding,
// so a width counts the raw bytes: "%5s" with a lone line end gives four spaces and then \x0a,
// eight characters in all.
template <typename T>
void appendFormatted(Output& out, const std::string& spec, const int* stars, int starCount, T value) {
  const std::size_t before = out.text.size();
  appendConversion(out, spec, stars, starCount, value);
  escapeUnprintable(out.text, before);
}

// The `*` values stay in the spec as stars and are passed on as ints ahead of the value. With two,
// stars[0] is the width and stars[1] the precision; with one it may be either, as in "%*d" or
// "%.*f", and the spec tells the formatter which.
template <typename T>
void appendConversion(Output& out, const std::string& spec, const int* stars, int starCount, T value) {
  char buffer[512];
  int written;
  if (starCount == 2) {
    written = std::snprintf(buffer, sizeof buffer, spec.c_str(), stars[0], stars[1], value);
  } else if (starCount == 1) {
    written = std::snprintf(buffer, sizeof buffer, spec.c_str(), stars[0], value);
  } else {
    written = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
  }
  // The argument was already taken from the list by the caller, so the conversions after this one
  // still line up.
  if (written < 0) {
    out.failed = true;
    return;
  }
  // snprintf returns the length without the terminator. 511 characters therefore fit the buffer,
  // while 512 do not and are printed again into a string of 513 bytes.
  if (static_cast<size_t>(written) < sizeof buffer) {
    out.text.append(buffer, static_cast<size_t>(written));
    return;
  }
  std::string large(static_cast<size_t>(written) + 1, '\0');
  if (starCount == 2) {
    std::snprintf(large.data(), large.size(), spec.c_str(), stars[0], stars[1], value);
  } else if (starCount == 1) {
    std::snprintf(large.data(), large.size(), spec.c_str(), stars[0], value);
  } else {
    std::snprintf(large.data(), large.size(), spec.c_str(), value);
  }
  out.text.append(large.data(), static_cast<size_t>(written));
}

Output walk(const char* format, va_list args, const ObjectDescription& describe) {
  Output out;
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      out.text += *p++;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out.text += '%';
      ++p;
      continue;
    }
    int stars[2];
    int starCount = 0;
    // strchr also finds the terminator of its own set, so without the test for '\0' this loop
    // would run past the end of the format.
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) {
      ++p;
    }
    if (*p == '*') {
      // A `*` takes its int from the list before the value itself, width first and then precision,
      // which is the order in which the caller passes them.
      stars[starCount++] = va_arg(args, int);
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') {
        ++p;
      }
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        stars[starCount++] = va_arg(args, int);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') {
          ++p;
        }
      }
    }
    const char* lengthStart = p;
    Length length = Length::None;
    // The doubled letters are tested before the single ones; otherwise "%lld" would be read as the
    // modifier "l" with the conversion "l".
    if (p[0] == 'h' && p[1] == 'h') {
      length = Length::Char, p += 2;
    } else if (p[0] == 'l' && p[1] == 'l') {
      length = Length::LongLong, p += 2;
    } else if (*p == 'h') {
      length = Length::Short, ++p;
    } else if (*p == 'l') {
      length = Length::Long, ++p;
    } else if (*p == 'q') {
      length = Length::LongLong, ++p;
    } else if (*p == 'j') {
      length = Length::IntMax, ++p;
    } else if (*p == 'z') {
      length = Length::Size, ++p;
    } else if (*p == 't') {
      length = Length::PtrDiff, ++p;
    } else if (*p == 'L') {
      length = Length::LongDouble, ++p;
    }
    // The end of the format is checked before stepping over the letter, so p never moves beyond
    // the terminator.
    const char conversion = *p;
    if (conversion == '\0') {
      out.text.append(start);  // an unfinished conversion is printed as it stands
      break;
    }
    ++p;
    // The conversion without its length modifier, for the C formatter ("q" is not C's).
    std::string spec(start, lengthStart);
    if (length == Length::LongLong) {
      spec += "ll";
    } else if (length != Length::None) {
      // p is already past the conversion letter, so the range up to p - 1 holds just the modifier.
      // "%-8zu" gives "%-8", then "z", then "u".
      spec.append(lengthStart, p - 1);
    }
    spec += conversion;
    switch (conversion) {
      case 'd':
      case 'i':
        switch (length) {
          case Length::Long: appendFormatted(out, spec, stars, starCount, va_arg(args, long)); break;
          case Length::LongLong: appendFormatted(out, spec, stars, starCount, va_arg(args, long long)); break;
          case Length::IntMax: appendFormatted(out, spec, stars, starCount, va_arg(args, intmax_t)); break;
          case Length::Size: appendFormatted(out, spec, stars, starCount, va_arg(args, ssize_t)); break;
          case Length::PtrDiff: appendFormatted(out, spec, stars, starCount, va_arg(args, ptrdiff_t)); break;
          // char and short arguments are promoted to int in a variadic call, so they are read as
          // int here. The "hh" or "h" kept in the spec makes the formatter narrow them: "%hhd"
          // with 300 prints 44.
          default: appendFormatted(out, spec, stars, starCount, va_arg(args, int)); break;
        }
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        switch (length) {
          case Length::Long: appendFormatted(out, spec, stars, starCount, va_arg(args, unsigned long)); break;
          case Length::LongLong:
            appendFormatted(out, spec, stars, starCount, va_arg(args, unsigned long long));
            break;
          case Length::IntMax: appendFormatted(out, spec, stars, starCount, va_arg(args, uintmax_t)); break;
          case Length::Size: appendFormatted(out, spec, stars, starCount, va_arg(args, size_t)); break;
          case Length::PtrDiff: appendFormatted(out, spec, stars, starCount, va_arg(args, ptrdiff_t)); break;
          default: appendFormatted(out, spec, stars, starCount, va_arg(args, unsigned)); break;
        }
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (length == Length::LongDouble) {
          appendFormatted(out, spec, stars, starCount, va_arg(args, long double));
        } else {
          appendFormatted(out, spec, stars, starCount, va_arg(args, double));
        }
        break;
      case 'c':
        if (length == Length::Long) {
          appendFormatted(out, spec, stars, starCount, va_arg(args, wint_t));
        } else {
          appendFormatted(out, spec, stars, starCount, va_arg(args, int));
        }
        break;
      case 's':
        if (length == Length::Long) {
          appendFormatted(out, spec, stars, starCount, va_arg(args, const wchar_t*));
        } else {
          const char* text = va_arg(args, const char*);
          // The C formatter has no defined behaviour for a null string, so a fixed text takes its
          // place; width and precision still apply to it.
          appendFormatted(out, spec, stars, starCount, text != nullptr ? text : "(null)");
        }
        break;
      case 'p': appendFormatted(out, spec, stars, starCount, va_arg(args, void*)); break;
      // The pointer is still taken from the list, so that the next conversion gets its own
      // argument.
      case 'n': (void)va_arg(args, void*); break;  // writes nothing back
      case '@': {
        if (!describe) {
          out.text.append(start, p);  // no objects in this format
          break;
        }
        const void* object = va_arg(args, const void*);
        const std::string description = object != nullptr ? describe(object) : "(null)";
        // The description is printed as a string with the flags, width and precision of the "%@":
        // "%-10@" becomes "%-10s".
        spec.back() = 's';
        appendFormatted(out, spec, stars, starCount, description.c_str());
        break;
      }
      default: out.text.append(start, p); break;  // not a conversion: printed as it stands
    }
  }
  return out;
}

}  // namespace

std::string formatForLog(const char* format, va_list args, const ObjectDescription& describe, bool* failed) {
  // On some platforms va_list is an array type, and passing it on would advance the caller's own
  // list. Walking a copy leaves `args` where it was.
  va_list copy;
  va_copy(copy, args);
  Output out = walk(format, copy, describe);
  va_end(copy);
  if (failed != nullptr) *failed = out.failed;
  return std::move(out.text);
}

}  // namespace ipc
