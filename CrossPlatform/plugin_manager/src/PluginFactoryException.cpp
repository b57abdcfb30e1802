#include "CrossPlatform/plugin_manager/src/PluginFactoryException.h"

#include <cstdarg>
#include <cstdio>

PluginFactoryException::PluginFactoryException(Code code, const char* format, ...) : code(code) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(text_.data(), text_.size(), format, args);
  va_end(args);
}
