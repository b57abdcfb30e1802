#include "CrossPlatform/GestureLibrary/StringFormat.h"

#include <cstdarg>
#include <cstdio>

namespace gesture {

std::string string_format(const char* format, ...) {
    std::string text(100, '\0');
    for (;;) {
        va_list args;
        va_start(args, format);
        const int written = vsnprintf(text.data(), text.size(), format, args);
        va_end(args);
        if (written < 0) {
            if (text.size() > (1u << 20)) return {};
            text.resize(text.size() * 2);
            continue;
        }
        if (static_cast<size_t>(written) >= text.size()) {
            text.resize(static_cast<size_t>(written) + 1);
            continue;
        }
        text.resize(static_cast<size_t>(written));
        return text;
    }
}

} // namespace gesture
