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

// The bounds a record's text must keep, as the walks below count them.
struct Bounds {
  size_t depth = kMaxDepth;
  size_t nodes = kMaxElements;
  size_t attributesPerElement = kMaxAttributesPerElement;
  size_t attributes = kMaxAttributes;
};

// The shape of the tree under `root`: how deep it nests (the root counting as one), how
// many nodes it holds (elements and the text between them alike), and how many attributes
// its elements carry, in all and on the one that carries most.
struct Shape {
  size_t depth = 1;
  size_t nodes = 1;
  size_t attributes = 0;
  size_t widestElement = 0;
};

// The attributes of `node`, counted up to one past `limit`.
size_t AttributeCount(const pugi::xml_node& node, size_t limit) {
  size_t count = 0;
  for (pugi::xml_attribute attribute = node.first_attribute(); attribute && count <= limit;
       attribute = attribute.next_attribute()) {
    ++count;
  }
  return count;
}

bool Beyond(const Shape& shape, const Bounds& bounds) {
  return shape.depth > bounds.depth || shape.nodes > bounds.nodes || shape.attributes > bounds.attributes ||
         shape.widestElement > bounds.attributesPerElement;
}

// Walked without recursion, and only until the shape is beyond a bound.
Shape ShapeOf(const pugi::xml_node& root, const Bounds& bounds) {
  Shape shape;
  size_t depth = 1;
  pugi::xml_node node = root;
  for (;;) {
    const size_t attributes = AttributeCount(node, bounds.attributesPerElement);
    shape.attributes += attributes;
    shape.widestElement = std::max(shape.widestElement, attributes);
    if (Beyond(shape, bounds)) return shape;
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
    ++shape.nodes;
    if (Beyond(shape, bounds)) return shape;
  }
}

// What the raw text tells of its shape before it is parsed. Every element opens with a "<"
// and closes with at most one more, so half the "<"s is at most the elements it holds.
// Every attribute stands in its element's start tag with an "=" of its own, so the "="s
// are at least the attributes in all, and those between one "<" and the next at least
// those of one element (values are percent-encoded: a writer's hold no "=" nor "<"; one
// that does only makes these counts larger, or splits one between two "<"s, which the
// tree's own walk then counts exactly).
Shape ShapeOfText(const std::string& text) {
  Shape shape;
  size_t sinceOpening = 0;
  size_t openings = 0;
  for (char c : text) {
    if (c == '<') {
      ++openings;
      sinceOpening = 0;
    } else if (c == '=') {
      ++shape.attributes;
      shape.widestElement = std::max(shape.widestElement, ++sinceOpening);
    }
  }
  shape.nodes = (openings + 1) / 2;
  return shape;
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

// Refuses text whose shape is beyond a bound, naming the first it is beyond.
void RequireWithin(const std::string& text, const Shape& shape, const Bounds& bounds) {
  if (shape.depth > bounds.depth) {
    FailParse(text, "the record nests deeper than " + std::to_string(bounds.depth) + " levels");
  }
  if (shape.nodes > bounds.nodes) {
    FailParse(text, "the record holds more than " + std::to_string(bounds.nodes) + " elements");
  }
  if (shape.widestElement > bounds.attributesPerElement) {
    FailParse(text, "an element of the record carries more than " + std::to_string(bounds.attributesPerElement) +
                        " attributes");
  }
  if (shape.attributes > bounds.attributes) {
    FailParse(text, "the record carries more than " + std::to_string(bounds.attributes) + " attributes");
  }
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
  // The fault first: a log that cuts a long line keeps why the text was refused.
  if (text.size() <= kQuotedTextLimit) NET_THROW("Unable to parse:\n%s\n%s", fault.c_str(), text.c_str());
  std::string quoted = text.substr(0, kQuotedTextLimit) + "... (" + std::to_string(text.size()) + " bytes)";
  NET_THROW("Unable to parse:\n%s\n%s", fault.c_str(), quoted.c_str());
}

Element Parse(const std::string& text, const char* rootName) {
  // Text wider than the bounds allow is refused before the parser builds a node of it.
  const Bounds bounds;
  RequireWithin(text, ShapeOfText(text), bounds);
  pugi::xml_document document;
  pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
  if (!result) FailParse(text, result.description());
  pugi::xml_node root = document.document_element();
  if (std::string_view(root.name()) != rootName) FailParse(text, std::string("the root is not ") + rootName);
  RequireWithin(text, ShapeOf(root, bounds), bounds);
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
