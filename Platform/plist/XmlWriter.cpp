// XML property-list writer, in the layout Foundation and plistlib use (tab indentation,
// <dict/> and <array/> for empty containers).

#include <charconv>
#include <cmath>
#include <string>

#include "Platform/plist/Base64.h"
#include "Platform/plist/DateText.h"
#include "Platform/plist/PropertyList.h"
#include "Platform/plist/Unicode.h"

namespace plist {

namespace {

constexpr char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr char kFooter[] = "</plist>\n";
// 76 characters hold 57 bytes, since four characters carry three bytes, so a full line decodes
// without its neighbours.
constexpr std::size_t kBase64LineLength = 76;

// Characters XML 1.0 can carry besides tab, newline and carriage return start at 0x20, and
// U+FFFE and U+FFFF are outside its character set too.
bool hasCharactersXmlCannotCarry(std::string_view s) {
  for (char c : s) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
    // character, hence the comparison on the unsigned value.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
  }
  // In UTF-8: EF BF BE and EF BF BF.
  for (std::size_t at = s.find("\xEF\xBF"); at != std::string_view::npos; at = s.find("\xEF\xBF", at + 1)) {
    // The length test covers a string that ends in EF BF. EF BF BD, the replacement character,
    // passes and the search goes on one byte further.
    if (at + 2 < s.size() && (s[at + 2] == '\xBE' || s[at + 2] == '\xBF')) return true;
  }
  return false;
}

// Writes one document by recursion: writeValue hands containers to writeDict and writeArray, which
// call it back one level deeper, and all of them append to out_. The first error goes straight up
// through the callers, and the text gathered so far is dropped with the writer.
class XmlWriter {
 public:
  Result<std::string> write(const Value& root) {
    out_ = kHeader;
    if (auto r = writeValue(root, 0); !r) return Error{r.error()};
    out_ += kFooter;
    // out_ is a member, so without the move the whole document would be copied.
    return std::move(out_);
  }

 private:
  void indent(std::size_t level) { out_.append(level, '\t'); }

  // Both checks come before the first append, so a refused string adds nothing. Quotation marks
  // stay as they are because the text only goes between tags, never into an attribute.
  Result<void> appendEscaped(std::string_view s) {
    if (!unicode::isValidUtf8(s)) return Error{"string is not valid UTF-8"};
    if (hasCharactersXmlCannotCarry(s)) return Error{"string holds characters XML cannot carry (controls, U+FFFE, U+FFFF)"};
    for (char c : s) {
      switch (c) {
        case '&': out_ += "&amp;"; break;
        case '<': out_ += "&lt;"; break;
        case '>': out_ += "&gt;"; break;
        case '\r': out_ += "&#13;"; break;  // a raw CR would be read back as LF
        default: out_ += c;
      }
    }
    return {};
  }

  // Puts the text in unescaped, so it suits numbers and dates but not strings of the caller. It
  // succeeds in any case and returns a Result so that writeValue can return the call itself.
  Result<void> element(std::size_t level, const char* name, std::string_view text) {
    indent(level);
    out_ += '<';
    out_ += name;
    out_ += '>';
    out_ += text;
    out_ += "</";
    out_ += name;
    out_ += ">\n";
    return {};
  }

  Result<void> writeValue(const Value& v, std::size_t level) {
    switch (v.kind()) {
      case Kind::Null: return Error{"a null value cannot be written to a property list"};
      case Kind::Dictionary: return writeDict(*v.asDict(), level);
      case Kind::Array: return writeArray(*v.asArray(), level);
      case Kind::String: {
        indent(level);
        out_ += "<string>";
        if (auto r = appendEscaped(*v.asString()); !r) return r;
        out_ += "</string>\n";
        return {};
      }
      case Kind::Integer: {
        // The longest integers, such as -9223372036854775808, take 20 characters, so to_chars
        // cannot run out of room and its error code needs no look.
        char buf[32];
        auto r = v.isUnsignedInteger() ? std::to_chars(buf, buf + sizeof buf, *v.asUInt64())
                                       : std::to_chars(buf, buf + sizeof buf, *v.asInt64());
        return element(level, "integer", std::string_view(buf, r.ptr - buf));
      }
      case Kind::Real: {
        double d = *v.asReal();
        // NaN and the infinities are spelled out here, so the text does not depend on how to_chars
        // writes them or on the sign of a NaN.
        if (std::isnan(d)) return element(level, "real", "nan");
        if (std::isinf(d)) return element(level, "real", d > 0 ? "inf" : "-inf");
        char buf[64];
        // Shortest text that reads back to the same double; keeps the sign of -0.0.
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        return element(level, "real", std::string_view(buf, r.ptr - buf));
      }
      case Kind::Boolean:
        indent(level);
        out_ += *v.asBool() ? "<true/>\n" : "<false/>\n";
        return {};
      case Kind::Data: {
        std::string encoded = base64::encode(*v.asData());
        indent(level);
        out_ += "<data>\n";
        // 100 bytes encode to 136 characters and give lines of 76 and 60; append stops at the end
        // of the text by itself. Empty data runs no pass and leaves the two tags on lines of their
        // own.
        for (std::size_t i = 0; i < encoded.size(); i += kBase64LineLength) {
          indent(level);
          out_.append(encoded, i, kBase64LineLength);
          out_ += '\n';
        }
        indent(level);
        out_ += "</data>\n";
        return {};
      }
      case Kind::Date: {
        auto text = datetext::format(v.asDate()->secondsSinceReferenceDate);
        if (!text) return Error{"date cannot be written as XML (outside the years 0000-9999)"};
        return element(level, "date", *text);
      }
    }
    return Error{"unknown value kind"};
  }

  Result<void> writeDict(const Dictionary& d, std::size_t level) {
    // The root is at level 0, so kMaxDepth containers fit inside one another and the next is
    // refused, even an empty one. A scalar in the innermost container is still written. The limit
    // also bounds the recursion.
    if (level >= kMaxDepth) return Error{"nesting deeper than " + std::to_string(kMaxDepth)};
    indent(level);
    if (d.empty()) {
      out_ += "<dict/>\n";
      return {};
    }
    out_ += "<dict>\n";
    for (const Entry& e : d) {
      indent(level + 1);
      out_ += "<key>";
      if (auto r = appendEscaped(e.key); !r) return r;
      out_ += "</key>\n";
      if (auto r = writeValue(e.value, level + 1); !r) return r;
    }
    indent(level);
    out_ += "</dict>\n";
    return {};
  }

  // Elements indent themselves at level + 1; only the array's own tags are indented here.
  Result<void> writeArray(const Array& a, std::size_t level) {
    if (level >= kMaxDepth) return Error{"nesting deeper than " + std::to_string(kMaxDepth)};
    indent(level);
    if (a.empty()) {
      out_ += "<array/>\n";
      return {};
    }
    out_ += "<array>\n";
    for (const Value& e : a) {
      if (auto r = writeValue(e, level + 1); !r) return r;
    }
    indent(level);
    out_ += "</array>\n";
    return {};
  }

  std::string out_;
};

}  // namespace

Result<std::string> writeXml(const Value& value) { return XmlWriter().write(value); }

}  // namespace plist
