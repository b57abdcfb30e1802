#include "CrossPlatform/GestureLibrary/Logger.h"

#include <cstdarg>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture {

void Logger::CorvTrace2(int level, const char* format, ...) const {
    if (!m_loggingEnabled || m_engine == nullptr) return;
    va_list args;
    va_start(args, format);
    m_engine->CorvTrace2a(level, format, args);
    va_end(args);
}

} // namespace gesture
