#pragma once
// printf-style formatting for log lines: the C formatter's conversions, each one's text with
// what does not print written as \xNN byte by byte (a tab, a line end, the escape character,
// C1 controls, line separators and bytes that are not UTF-8 alike: LogText.h), so no
// argument, whoever sent it, can end the line or start one of its own. The format's own
// text stays as it is. "%@" takes an object pointer that `describe` writes as text.

#include <cstdarg>
#include <functional>
#include <string>

namespace ipc {

using ObjectDescription = std::function<std::string(const void* object)>;

// `failed` (when given) tells whether a conversion failed; its text is then left out.
std::string formatForLog(const char* format, va_list args, const ObjectDescription& describe = {},
                         bool* failed = nullptr);

}  // namespace ipc
