// XML property-list reader on pugixml (a non-recursive XML parser: deep input cannot
// exhaust the stack while parsing; the conversion below stops at kMaxDepth).

#include <charconv>
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "Platform/plist/Base64.h"
#include "Platform/plist/DateText.h"
#include "Platform/plist/DictionaryBuilder.h"
#include "Platform/plist/IntegerText.h"
#include "Platform/plist/PropertyList.h"
#include "Platform/plist/Unicode.h"

namespace plist {

namespace {

// The four white-space characters of XML, whatever the locale. Both the trimming in parseReal()
// and the stray-text test in isBlank() rest on this set.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An empty string counts as blank, since the loop then finds nothing to object to.
bool isBlank(const char* s) {
  for (; *s; ++s) {
    if (!isSpace(*s)) return false;
  }
  return true;
}

// Text written plainly and text in a CDATA section arrive as different node types; callers treat
// both as text.
bool isText(const pugi::xml_node& n) {
  return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

// Reads a real from the whole text, ignoring white space around it: " +1.5 " gives 1.5, while
// "1.5x" gives nullopt.
std::optional<double> parseReal(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  // std::from_chars takes a leading minus but no plus, so the plus is dropped here. Without the
  // check that follows, "+-5" would then pass as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  // Catches empty text, white space alone and a lone "+".
  if (text.empty()) return std::nullopt;
  double d = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  // Out-of-range magnitudes read as infinity or zero, as strtod and plistlib do.
  if (ec == std::errc::result_out_of_range) {
    errno = 0;
    std::string copy(text);
    char* stop = nullptr;
    // std::from_chars leaves d untouched when out of range, so strtod supplies the value: "1e400"
    // becomes infinity. It needs a terminated string, which a string_view does not promise, hence
    // the copy.
    d = std::strtod(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size()) return std::nullopt;
    return d;
  }
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return d;
}

class XmlConverter {
 public:
  // Turns one element into a Value, calling itself through convertDict() and convertArray() for
  // nested ones. depth is the number of containers around node; scalars are not checked against
  // the limit.
  Result<Value> convert(const pugi::xml_node& node, std::size_t depth) {
    std::string_view name = node.name();
    if (name == "dict") return convertDict(node, depth);
    if (name == "array") return convertArray(node, depth);
    if (name == "true" || name == "false") {
      // readXml() keeps white-space text as nodes, so even "<true> </true>" is refused.
      if (node.first_child()) return fail(node, "must be empty");
      return Value(name == "true");
    }
    // Scalars: text only, no child elements.
    auto text = textOf(node);
    // This comes before the remaining names are compared, so an unknown element with child
    // elements is reported for its children, not for its name.
    if (!text) return Error{std::move(text.error())};
    const std::string& s = *text;
    if (name == "string") {
      if (!unicode::isValidUtf8(s)) return fail(node, "is not valid UTF-8");
      return Value(s);
    }
    if (name == "integer") {
      if (auto v = integertext::parse(s)) return std::move(*v);
      return fail(node, "is not an integer within 64 bits: \"" + clip(s) + "\"");
    }
    if (name == "real") {
      // The condition tests whether a number was read, not its value, so 0 is accepted.
      if (auto d = parseReal(s)) return Value(*d);
      return fail(node, "is not a number: \"" + clip(s) + "\"");
    }
    if (name == "data") {
      if (auto d = base64::decode(s)) return Value(std::move(*d));
      return fail(node, "is not valid base64");
    }
    if (name == "date") {
      if (auto d = datetext::parse(s)) return Value(Date{*d});
      return fail(node, "is not a date: \"" + clip(s) + "\"");
    }
    return Error{"unknown element <" + clip(std::string(name)) + ">"};
  }

 private:
  // Keeps error messages short: 40 bytes stay whole, 41 become the first 40 and three dots.
  static std::string clip(const std::string& s) { return s.size() > 40 ? s.substr(0, 40) + "..." : s; }

  static Error fail(const pugi::xml_node& node, const std::string& what) {
    return Error{std::string("<") + node.name() + "> " + what};
  }

  // Joins all text pieces in document order, so "a<![CDATA[b]]>c" gives "abc". An element without
  // text gives an empty string, not an error.
  static Result<std::string> textOf(const pugi::xml_node& node) {
    std::string out;
    for (pugi::xml_node child : node.children()) {
      if (isText(child)) {
        out += child.value();
      } else if (child.type() == pugi::node_element) {
        return fail(node, "must not contain elements");
      }
    }
    return out;
  }

  // Container children: elements only, besides white space.
  static Result<std::vector<pugi::xml_node>> elementsOf(const pugi::xml_node& node) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_element) {
        out.push_back(child);
      } else if (isText(child) && !isBlank(child.value())) {
        return fail(node, "holds stray text");
      }
    }
    return out;
  }

  Result<Value> convertDict(const pugi::xml_node& node, std::size_t depth) {
    // The root has depth 0, so 512 nested containers pass and the 513th fails. This bounds the
    // recursion.
    if (depth >= kMaxDepth) return Error{"nesting deeper than " + std::to_string(kMaxDepth)};
    auto children = elementsOf(node);
    if (!children) return Error{std::move(children.error())};
    // An even count makes the access to i + 1 below valid. An empty dictionary has no children and
    // passes.
    if (children->size() % 2 != 0) return fail(node, "has a key without a value");
    DictionaryBuilder builder;
    for (std::size_t i = 0; i < children->size(); i += 2) {
      const pugi::xml_node& key = (*children)[i];
      if (std::strcmp(key.name(), "key") != 0) {
        return fail(node, std::string("expects <key>, found <") + key.name() + ">");
      }
      auto keyText = textOf(key);
      if (!keyText) return Error{std::move(keyText.error())};
      if (!unicode::isValidUtf8(*keyText)) return fail(key, "is not valid UTF-8");
      // A <key> standing where a value belongs is refused in convert() as an unknown element.
      auto value = convert((*children)[i + 1], depth + 1);
      if (!value) return value;
      builder.add(std::move(*keyText), std::move(*value));
    }
    return Value(std::move(builder).build());
  }

  Result<Value> convertArray(const pugi::xml_node& node, std::size_t depth) {
    if (depth >= kMaxDepth) return Error{"nesting deeper than " + std::to_string(kMaxDepth)};
    auto children = elementsOf(node);
    if (!children) return Error{std::move(children.error())};
    Array array;
    array.reserve(children->size());
    for (const pugi::xml_node& child : *children) {
      // The first error ends the whole conversion; elements already converted are dropped.
      auto value = convert(child, depth + 1);
      if (!value) return value;
      array.push_back(std::move(*value));
    }
    return Value(std::move(array));
  }
};

}  // namespace

Result<Value> readXml(std::string_view text) {
  pugi::xml_document doc;
  // Keep white-space-only text (a <string> of spaces); no DOCTYPE processing beyond
  // skipping it, so no entity from a DTD is ever expanded.
  unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
  // load_buffer() parses its own copy, so text stays unchanged. Nodes point into doc, which must
  // outlive the conversion; the resulting Value holds copies.
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), options);
  if (!parsed) {
    return Error{std::string("not well-formed XML: ") + parsed.description() + " at offset " +
                 std::to_string(parsed.offset)};
  }
  pugi::xml_node root = doc.document_element();
  if (!root) return Error{"no root element"};
  // The <plist> wrapper is optional: with any other root, that element is itself the value.
  if (std::strcmp(root.name(), "plist") == 0) {
    pugi::xml_node value;
    for (pugi::xml_node child : root.children()) {
      if (child.type() == pugi::node_element) {
        // A default-constructed node tests false, so value is true here only once an earlier
        // element was found.
        if (value) return Error{"<plist> holds more than one value"};
        value = child;
      } else if (isText(child) && !isBlank(child.value())) {
        return Error{"<plist> holds stray text"};
      }
    }
    if (!value) return Error{"<plist> holds no value"};
    root = value;
  }
  return XmlConverter().convert(root, 0);
}

}  // namespace plist
