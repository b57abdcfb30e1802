#pragma once
// Text that came from another process, made safe for a log line: quoted, every byte outside
// printable ASCII (and the quote and backslash) written as \xNN, and cut after `limit`
// bytes of the original with "..." after the closing quote. A sender cannot start a new
// line, forge a line of its own or fill the log.

#include <cstddef>
#include <string>
#include <string_view>

namespace ipc {

inline constexpr std::size_t kLoggedTextLimit = 64;
// For longer texts a line is about: paths, descriptions of values.
inline constexpr std::size_t kLoggedValueLimit = 1024;

std::string quotedForLog(std::string_view text, std::size_t limit = kLoggedTextLimit);

// The same without quotes, for a message of our own that holds quoted texts already: only
// bytes outside printable ASCII are escaped (a quote or backslash stays as it is).
std::string printableForLog(std::string_view text, std::size_t limit);

// Writes, from `from` on, each byte of a code point that does not print (controls, C1
// controls among them, format characters, line and paragraph separators, surrogates,
// private-use and unassigned code points) and each byte that is not part of valid UTF-8 as
// \xNN; printable text, UTF-8 included, stays as it is. For the arguments of a log line.
void escapeUnprintable(std::string& text, std::size_t from = 0);

}  // namespace ipc
