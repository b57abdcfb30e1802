#pragma once
// The one-element XML records that error and file-information packets carry as text:
//
//   <Exception ErrorCode = "-1" Message = "a%2Eb">
//     <Location File = "..." Function = "..." Line = "12" BuildTime = "..."/>
//   </Exception>
//
// Two spaces of indentation per level; each attribute as name, " = " and the value in
// double quotes. Text values are percent-encoded: every byte but an ASCII letter or digit
// is "%" and two upper-case hexadecimal digits. The reader takes XML entities as well
// (pugixml unescapes them) and refuses a "%" not followed by two hexadecimal digits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::orsolo::XmlRecord {

std::string PercentEncode(std::string_view text);
// Empty when the text holds a "%" not followed by two hexadecimal digits.
std::optional<std::string> PercentDecode(std::string_view text);

// One element with its attributes (values as they are to be written), empty or with
// children.
struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<Element> children;
};

std::string Format(const Element& element, int indentationLevel = 0);

// As deep as a record may nest, the root counting as one: deeper text comes from no writer
// of records and is refused before anything walks it (as the JSON texts of peers are).
inline constexpr size_t kMaxDepth = 512;
// As many elements as a record may hold, the root and the text between elements counting
// too: an error's record holds one per place it was noted at, a file's none. A wider text
// is refused before a record is built from it.
inline constexpr size_t kMaxElements = 4096;
// As many attributes as one element may carry (an entry's record carries seven), and as
// many as a record may carry in all (an error's record four on each place it was noted
// at): text with more is refused before a record, or the parser's tree, is built of it.
inline constexpr size_t kMaxAttributesPerElement = 64;
inline constexpr size_t kMaxAttributes = 4 * kMaxElements;
// How much of a refused text its fault quotes.
inline constexpr size_t kQuotedTextLimit = 512;

// Parses `text` (pugixml, default flags) into its root element; attribute values as
// pugixml gives them (entities resolved), children elements in order. Raises
// "Unable to parse:\n%s\n%s" (the fault, the text) for text that is not well-formed,
// nests deeper than kMaxDepth, holds more than kMaxElements, carries more attributes than
// kMaxAttributesPerElement on one element or kMaxAttributes in all, or whose root is not
// named `rootName`.
Element Parse(const std::string& text, const char* rootName);

// Attribute readers; a missing or malformed value raises "Unable to parse:\n%s\n%s".
const std::string& Attribute(const Element& element, const std::string& text, const char* name);
std::string TextAttribute(const Element& element, const std::string& text, const char* name);
int64_t SignedAttribute(const Element& element, const std::string& text, const char* name);
uint64_t UnsignedAttribute(const Element& element, const std::string& text, const char* name);

// The fault, then the text quoted up to kQuotedTextLimit bytes, with the size of the whole
// beyond that.
[[noreturn]] void FailParse(const std::string& text, const std::string& fault);

}  // namespace corvane::orsolo::XmlRecord
