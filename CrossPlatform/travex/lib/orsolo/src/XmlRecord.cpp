#include "CrossPlatform/travex/lib/orsolo/src/XmlRecord.h"

#include <algorithm>
#include <charconv>

#include <pugixml.hpp>

#include "Platform/net/Exception.h"

namespace corvane::orsolo::XmlRecord {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsAsciiAlphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The shape of the tree under `root`: how deep it nests (the root counting as one) and how
// many nodes it holds (elements and the text between them alike).
struct Shape {
  size_t depth = 1;
  size_t nodes = 1;
};

// Walked without recursion, and only as far as the first bound it passes: one past
// `maxDepth` levels or `maxNodes` nodes.
Shape ShapeOf(const pugi::xml_node& root, size_t maxDepth, size_t maxNodes) {
  Shape shape;
  size_t depth = 1;
  pugi::xml_node node = root;
  for (;;) {
    if (pugi::xml_node child = node.first_child()) {
      node = child;
      shape.depth = std::max(shape.depth, ++depth);
    } else {
      while (node != root && !node.next_sibling()) {
        node = node.parent();
        --depth;
      }
      if (node == root) return shape;
      node = node.next_sibling();
    }
    if (shape.depth > maxDepth || ++shape.nodes > maxNodes) return shape;
  }
}

// Recurses as deep as the tree nests: only for trees ShapeOf let through.
Element FromNode(const pugi::xml_node& node) {
  Element element;
  element.name = node.name();
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    element.attributes.emplace_back(attribute.name(), attribute.value());
  }
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_element) element.children.push_back(FromNode(child));
  }
  return element;
}

template <typename Number>
Number NumberAttribute(const Element& element, const std::string& text, const char* name) {
  const std::string& value = Attribute(element, text, name);
  Number number{};
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
    FailParse(text, std::string("attribute ") + name + " is not a number");
  }
  return number;
}

[[noreturn]] void FailWide(const std::string& text) {
  FailParse(text, "the record holds more than " + std::to_string(kMaxElements) + " elements");
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (IsAsciiAlphanumeric(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kDigits[byte >> 4];
      encoded += kDigits[byte & 0xF];
    }
  }
  return encoded;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return decoded;
}

std::string Format(const Element& element, int indentationLevel) {
  std::string indentation(2 * static_cast<size_t>(indentationLevel), ' ');
  std::string text = indentation + "<" + element.name;
  for (const auto& [name, value] : element.attributes) text += " " + name + " = \"" + value + "\"";
  if (element.children.empty()) return text + "/>\n";
  text += ">\n";
  for (const Element& child : element.children) text += Format(child, indentationLevel + 1);
  return text + indentation + "</" + element.name + ">\n";
}

void FailParse(const std::string& text, const std::string& fault) {
  if (text.size() <= kQuotedTextLimit) NET_THROW("Unable to parse:\n%s\n%s", text.c_str(), fault.c_str());
  std::string quoted = text.substr(0, kQuotedTextLimit) + "... (" + std::to_string(text.size()) + " bytes)";
  NET_THROW("Unable to parse:\n%s\n%s", quoted.c_str(), fault.c_str());
}

Element Parse(const std::string& text, const char* rootName) {
  // Every element opens with a "<" and closes with at most one more: a text with more than
  // twice the bound is refused before the parser builds a node of it.
  if (static_cast<size_t>(std::count(text.begin(), text.end(), '<')) > 2 * kMaxElements) FailWide(text);
  pugi::xml_document document;
  pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
  if (!result) FailParse(text, result.description());
  pugi::xml_node root = document.document_element();
  if (std::string_view(root.name()) != rootName) FailParse(text, std::string("the root is not ") + rootName);
  const Shape shape = ShapeOf(root, kMaxDepth, kMaxElements);
  if (shape.depth > kMaxDepth) {
    FailParse(text, "the record nests deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  if (shape.nodes > kMaxElements) FailWide(text);
  return FromNode(root);
}

const std::string& Attribute(const Element& element, const std::string& text, const char* name) {
  for (const auto& [key, value] : element.attributes) {
    if (key == name) return value;
  }
  FailParse(text, std::string("attribute ") + name + " is missing");
}

std::string TextAttribute(const Element& element, const std::string& text, const char* name) {
  std::optional<std::string> decoded = PercentDecode(Attribute(element, text, name));
  if (!decoded) FailParse(text, std::string("attribute ") + name + " holds a malformed percent escape");
  return *decoded;
}

int64_t SignedAttribute(const Element& element, const std::string& text, const char* name) {
  return NumberAttribute<int64_t>(element, text, name);
}

uint64_t UnsignedAttribute(const Element& element, const std::string& text, const char* name) {
  return NumberAttribute<uint64_t>(element, text, name);
}

}  // namespace corvane::orsolo::XmlRecord
