#include "Mac/Common/Utils/ValueDescription.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace corv {
namespace {

bool isPlainWord(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '.' || c == '$' || c == '/' || c == ':' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::string quoted(const std::string& text) {
  if (isPlainWord(text)) return text;
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string number(const plist::Value& value) {
  if (value.isBool()) return *value.asBool() ? "1" : "0";
  if (value.isUnsignedInteger()) return std::to_string(*value.asUInt64());
  if (value.isInteger()) return std::to_string(*value.asInt64());
  double real = *value.asReal();
  if (std::isnan(real)) return "nan";
  if (std::isinf(real)) return real > 0 ? "inf" : "-inf";
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", real);
  return text;
}

void describeInto(const plist::Value& value, std::string& out, int indent, bool nested, int depth) {
  const std::string pad(static_cast<std::size_t>(indent) * 4, ' ');
  const std::string innerPad(static_cast<std::size_t>(indent + 1) * 4, ' ');
  if (depth > 64) {
    out += "...";
    return;
  }
  switch (value.kind()) {
    case plist::Kind::Null: out += "<null>"; break;
    case plist::Kind::Dictionary: {
      out += "{\n";
      for (const auto& entry : *value.asDict()) {
        out += innerPad + quoted(entry.key) + " = ";
        describeInto(entry.value, out, indent + 1, true, depth + 1);
        out += ";\n";
      }
      out += pad + "}";
      break;
    }
    case plist::Kind::Array: {
      out += "(\n";
      const auto& array = *value.asArray();
      for (std::size_t i = 0; i < array.size(); ++i) {
        out += innerPad;
        describeInto(array[i], out, indent + 1, true, depth + 1);
        out += i + 1 < array.size() ? ",\n" : "\n";
      }
      out += pad + ")";
      break;
    }
    case plist::Kind::String: out += nested ? quoted(*value.asString()) : *value.asString(); break;
    case plist::Kind::Integer:
    case plist::Kind::Real:
    case plist::Kind::Boolean: out += number(value); break;
    case plist::Kind::Data: {
      out += "{length = " + std::to_string(value.asData()->size()) + ", bytes = 0x";
      char hex[3];
      std::size_t shown = 0;
      for (auto byte : *value.asData()) {
        if (shown++ == 24) {
          out += "...";
          break;
        }
        std::snprintf(hex, sizeof hex, "%02x", byte);
        out += hex;
      }
      out += "}";
      break;
    }
    case plist::Kind::Date: {
      double unix = value.asDate()->unixTime();
      std::time_t seconds = static_cast<std::time_t>(std::floor(unix));
      std::tm utc{};
      char text[40] = "?";
      if (gmtime_r(&seconds, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
      out += text;
      break;
    }
  }
}

}  // namespace

std::string description(const plist::Value& value) {
  std::string out;
  describeInto(value, out, 0, false, 0);
  return out;
}

}  // namespace corv
