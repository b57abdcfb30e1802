#include "Mac/Common/Resources/StringsFile.h"

#include "Mac/Common/FoundationAdditions/Utf8.h"

namespace corv {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  StringsFileResult parse() {
    StringsFileResult result;
    while (true) {
      if (!skipSpaceAndComments()) return fail(result, "unterminated comment");
      if (atEnd()) break;
      std::string key, value;
      if (!readToken(&key)) return fail(result, "expected a quoted key");
      if (!skipSpaceAndComments()) return fail(result, "unterminated comment");
      if (peek() == ';') {  // "key"; means the key is its own text
        ++pos_;
        result.table[key] = key;
        continue;
      }
      if (peek() != '=') return fail(result, "expected '='");
      ++pos_;
      if (!skipSpaceAndComments()) return fail(result, "unterminated comment");
      if (!readToken(&value)) return fail(result, "expected a quoted value");
      if (!skipSpaceAndComments()) return fail(result, "unterminated comment");
      if (peek() != ';') return fail(result, "expected ';'");
      ++pos_;
      result.table[key] = value;
    }
    return result;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  StringsFileResult fail(StringsFileResult& result, const char* what) {
    result.table.clear();
    result.error = std::string(what) + " at offset " + std::to_string(pos_);
    return result;
  }

  bool skipSpaceAndComments() {
    while (!atEnd()) {
      char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++pos_;
      } else if (text_.substr(pos_, 2) == "//") {
        while (!atEnd() && text_[pos_] != '\n') ++pos_;
      } else if (text_.substr(pos_, 2) == "/*") {
        auto end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) return false;
        pos_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  // A quoted string, or an unquoted word of letters, digits and _.-
  bool readToken(std::string* out) {
    if (peek() != '"') {
      std::size_t start = pos_;
      while (!atEnd()) {
        char c = text_[pos_];
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-';
        if (!word) break;
        ++pos_;
      }
      *out = std::string(text_.substr(start, pos_ - start));
      return pos_ > start;
    }
    ++pos_;
    while (!atEnd()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (atEnd()) return false;
      char e = text_[pos_++];
      switch (e) {
        case 'n': out->push_back('\n'); break;
        case 't': out->push_back('\t'); break;
        case 'r': out->push_back('\r'); break;
        case 'U':
        case 'u': {
          char32_t cp = 0;
          int digits = 0;
          while (digits < 4 && !atEnd()) {
            char h = text_[pos_];
            int v = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
            if (v < 0) break;
            cp = cp * 16 + static_cast<char32_t>(v);
            ++pos_;
            ++digits;
          }
          if (digits == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
          utf8::appendCodePoint(*out, cp);
          break;
        }
        default: out->push_back(e);  // \" \\ \' and any other character as itself
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

StringsFileResult parseStringsFile(std::string_view text) { return Parser(text).parse(); }

}  // namespace corv
