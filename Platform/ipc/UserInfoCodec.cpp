/*
 * Checks property-list values for sending, writes them to D-Bus messages as nested variants and
 * reads them back. Each direction recurses between a function for one value and those for
 * containers; signatureOf names the type that the written contents must then match. Writing tests
 * neither text, size nor depth, so validate belongs before write. Reading keeps its own bounds on
 * depth and number of values, because the message comes from another process, and accepts more
 * types than writing produces.
 */
#include "Platform/ipc/UserInfoCodec.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/LogText.h"
#include "Platform/ipc/NotificationCenter.h"
#include "Platform/plist/DictionaryBuilder.h"

namespace ipc {
namespace {

// The inside of a dictionary entry, as openDictEntry takes it; openContainer wants the same type
// in braces.
constexpr const char* kEntrySignature = "sv";
constexpr const char* kDictionaryElement = "{sv}";
constexpr const char* kDateContents = "sd";

// D-Bus strings are UTF-8 without NUL: no overlong forms, surrogates or code points past
// U+10FFFF.
bool validDBusText(const std::string& text) {
  // Unsigned bytes, so that those from 0x80 up compare and shift as positive numbers.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned c = *p++;
    if (c == 0) return false;
    if (c < 0x80) continue;
    int more;
    unsigned codePoint, minimum;
    // The lead byte's high bits tell how many bytes follow, and minimum is the smallest code point
    // that needs that length. C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, which is at least 0x80 and
    // passes; C0 AF gives 0x2F, an overlong form, and is refused below.
    if ((c & 0xE0) == 0xC0) {
      more = 1, codePoint = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, codePoint = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, codePoint = c & 0x07, minimum = 0x10000;
    } else {
      // A continuation byte with no lead byte, or a byte of 0xF8 and above.
      return false;
    }
    // Must come before the loop, which would otherwise read past the end of a text cut off within
    // a character.
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    p += more;
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
  }
  return true;
}

void checkText(const std::string& text, const char* what) {
  if (!validDBusText(text)) throw std::invalid_argument(std::string(what) + " is not UTF-8 text without NUL");
}

// Walks a user info for what the wire cannot carry and adds up its size.
class Checker {
 public:
  void dictionary(const plist::Dictionary& dictionary, int depth);
  void value(const plist::Value& value, int depth);

 private:
  void count(std::size_t bytes) {
    // The sum runs over the whole user info: a key "a" with an integer adds 1 + 16 and 8 + 16, 41
    // bytes in all. The walk stops at the first value that takes it past the limit.
    bytes_ += bytes + kPerValueOverhead;
    if (bytes_ > kMaxUserInfoBytes)
      throw std::invalid_argument("user info is larger than " + std::to_string(kMaxUserInfoBytes) + " bytes");
  }
  static constexpr std::size_t kPerValueOverhead = 16;  // signature, alignment, length
  std::size_t bytes_ = 0;
};

// The depth is this dictionary's own level, and its values are one deeper. Only containers test
// it, so a string inside a dictionary at level 20 passes while a further dictionary there is
// refused.
void Checker::dictionary(const plist::Dictionary& dictionary, int depth) {
  if (depth > kMaxUserInfoDepth)
    throw std::invalid_argument("user info nests deeper than " + std::to_string(kMaxUserInfoDepth) + " levels");
  for (const auto& entry : dictionary) {
    checkText(entry.key, "a user info key");
    count(entry.key.size());
    value(entry.value, depth + 1);
  }
}

void Checker::value(const plist::Value& value, int depth) {
  switch (value.kind()) {
    case plist::Kind::Null:
      throw std::invalid_argument("user info holds a null value");
    case plist::Kind::Dictionary:
      // Same depth, not one more: the caller already counted the step down to this value.
      dictionary(*value.asDict(), depth);
      break;
    case plist::Kind::Array:
      if (depth > kMaxUserInfoDepth)
        throw std::invalid_argument("user info nests deeper than " + std::to_string(kMaxUserInfoDepth) + " levels");
      for (const auto& element : *value.asArray()) this->value(element, depth + 1);
      break;
    case plist::Kind::String:
      checkText(*value.asString(), "a user info string");
      count(value.asString()->size());
      break;
    case plist::Kind::Data:
      count(value.asData()->size());
      break;
    default:
      // Integers, reals, booleans and dates all count as 8 bytes plus the overhead.
      count(8);
      break;
  }
}

// Declared ahead because dictionaries and variants write each other.
void writeVariant(sdbus::Message& message, const plist::Value& value);

// A dictionary {"k": "v"} becomes an array with one entry: the string "k", then a variant of type
// "s" holding "v".
void writeDictionary(sdbus::Message& message, const plist::Dictionary& dictionary) {
  message.openContainer(kDictionaryElement);
  for (const auto& entry : dictionary) {
    message.openDictEntry(kEntrySignature);
    message << entry.key;
    writeVariant(message, entry.value);
    message.closeDictEntry();
  }
  message.closeContainer();
}

void writeVariant(sdbus::Message& message, const plist::Value& value) {
  // The contents written below must have exactly this type, so a change to a case here needs the
  // same change in signatureOf. A null value throws here, before its variant is opened.
  message.openVariant(UserInfoCodec::signatureOf(value));
  switch (value.kind()) {
    case plist::Kind::Dictionary:
      writeDictionary(message, *value.asDict());
      break;
    case plist::Kind::Array:
      // Each element gets a variant of its own, which lets one array mix kinds.
      message.openContainer("v");
      for (const auto& element : *value.asArray()) writeVariant(message, element);
      message.closeContainer();
      break;
    case plist::Kind::String:
      message << *value.asString();
      break;
    case plist::Kind::Integer:
      // The same test as in signatureOf, which picks "t" or "x" for the variant already opened.
      if (value.isUnsignedInteger())
        message << *value.asUInt64();
      else
        message << *value.asInt64();
      break;
    case plist::Kind::Real:
      message << *value.asReal();
      break;
    case plist::Kind::Boolean:
      message << *value.asBool();
      break;
    case plist::Kind::Data:
      message << *value.asData();
      break;
    case plist::Kind::Date:
      // The tag inside the struct is what tells a date from another pair of a string and a number
      // when it is read.
      message.openStruct(kDateContents);
      message << std::string(UserInfoCodec::kDateTag) << value.asDate()->secondsSinceReferenceDate;
      message.closeStruct();
      break;
    case plist::Kind::Null:
      throw std::invalid_argument("user info holds a null value");
  }
  message.closeVariant();
}

// Reading ---------------------------------------------------------------------------------

bool atEnd(sdbus::Message& message) {
  std::string type, contents;
  message.peekType(type, contents);
  // No type left means the end of the container being read; both an empty string and a NUL
  // character count as that.
  return type.empty() || type[0] == '\0';
}

template <typename T>
T readBasic(sdbus::Message& message) {
  T item{};
  message >> item;
  // A failed read turns the message false. Without this test the zero-initialised item would pass
  // for a received value.
  if (!message) throw UserInfoCodecError("truncated value");
  return item;
}

// The length of the first complete type in a signature.
size_t singleTypeLength(const std::string& signature, size_t at = 0) {
  if (at >= signature.size()) throw UserInfoCodecError("bad signature " + quotedForLog(signature));
  char c = signature[at];
  // The element type is part of the array's: in "a{sv}s" the "{sv}" takes 4, so the array takes 5
  // and the last "s" is not included. An "a" with nothing behind it throws in the recursive call.
  if (c == 'a') return 1 + singleTypeLength(signature, at + 1);
  if (c == '(' || c == '{') {
    char close = c == '(' ? ')' : '}';
    size_t i = at + 1;
    while (i < signature.size() && signature[i] != close) i += singleTypeLength(signature, i);
    // The signature ended before the closing bracket.
    if (i >= signature.size()) throw UserInfoCodecError("bad signature " + quotedForLog(signature));
    return i + 1 - at;
  }
  return 1;
}

// Reads one user info; counts the values it makes, so a message of more values than any
// writer sends is refused, and keeps what a sender wrote out of error texts beyond a few
// printable characters.
class Reader {
 public:
  plist::Value variant(sdbus::Message& message, int depth);
  plist::Value dictionary(sdbus::Message& message, const std::string& entrySignature, int depth);
  plist::Value array(sdbus::Message& message, const std::string& elementSignature, int depth);
  plist::Value value(sdbus::Message& message, const std::string& signature, int depth);

 private:
  // Called for each entry or element before it is read, so the bound also limits the memory spent.
  // The bytes of a byte array are not counted singly.
  void countValue() {
    if (++values_ > kMaxUserInfoValues)
      throw UserInfoCodecError("user info holds more than " + std::to_string(kMaxUserInfoValues) + " values");
  }
  std::size_t values_ = 0;
};

plist::Value Reader::variant(sdbus::Message& message, int depth) {
  std::string type, contents;
  message.peekType(type, contents);
  if (type != "v") throw UserInfoCodecError("expected a variant");
  if (!message.enterVariant(contents)) throw UserInfoCodecError("truncated variant");
  // A variant directly inside a variant costs a level, so a chain of them ends.
  if (contents == "v" && ++depth > kMaxUserInfoDepth) throw UserInfoCodecError("user info nests too deep");
  // Other contents keep the depth, as a container in the variant stands at the level the caller
  // passed and tests it itself.
  plist::Value result = value(message, contents, depth);
  message.exitVariant();
  return result;
}

plist::Value Reader::dictionary(sdbus::Message& message, const std::string& entrySignature, int depth) {
  // entrySignature is the inside of {...}: the key type, then the value type.
  if (entrySignature.empty() || (entrySignature[0] != 's' && entrySignature[0] != 'o'))
    throw UserInfoCodecError("dictionary with non-string keys: {" + quotedForLog(entrySignature) + "}");
  if (depth > kMaxUserInfoDepth) throw UserInfoCodecError("user info nests too deep");
  // For "sv" this leaves "v", but plain value types work too: "ss" leaves "s".
  const std::string valueSignature = entrySignature.substr(1);
  message.enterContainer("{" + entrySignature + "}");
  // A repeated key: the last one wins, in the place of the first.
  plist::DictionaryBuilder builder;
  while (!atEnd(message)) {
    message.enterDictEntry(entrySignature);
    if (!message) throw UserInfoCodecError("truncated dictionary");
    countValue();
    // The key must be read as the type it has on the wire; an object path then becomes a plain
    // string key.
    auto key = entrySignature[0] == 's' ? readBasic<std::string>(message)
                                        : std::string(readBasic<sdbus::ObjectPath>(message));
    plist::Value entryValue = value(message, valueSignature, depth + 1);
    message.exitDictEntry();
    builder.add(std::move(key), std::move(entryValue));
  }
  message.exitContainer();
  return plist::Value(std::move(builder).build());
}

plist::Value Reader::array(sdbus::Message& message, const std::string& elementSignature, int depth) {
  // A dictionary is an array of entries on the wire; the braces are cut off, so "{sv}" is passed
  // on as "sv".
  if (elementSignature.size() >= 2 && elementSignature.front() == '{')
    return dictionary(message, elementSignature.substr(1, elementSignature.size() - 2), depth);
  if (depth > kMaxUserInfoDepth) throw UserInfoCodecError("user info nests too deep");
  message.enterContainer(elementSignature);
  // Byte arrays become data and not a list of numbers, mirroring how data is written.
  if (elementSignature == "y") {
    plist::Data bytes;
    uint8_t byte;
    while (message >> byte) bytes.push_back(byte);
    // The loop ends by a read that fails, and this clears the failure. Left set, it would make the
    // next readBasic report a truncated value.
    message.clearFlags();
    message.exitContainer();
    return plist::Value(std::move(bytes));
  }
  plist::Array elements;
  while (!atEnd(message)) {
    countValue();
    elements.push_back(value(message, elementSignature, depth + 1));
  }
  message.exitContainer();
  return plist::Value(std::move(elements));
}

plist::Value Reader::value(sdbus::Message& message, const std::string& signature, int depth) {
  // Refuses a signature with something behind its first type: "si" has a first type of length 1
  // but a size of 2.
  if (signature.empty() || singleTypeLength(signature) != signature.size())
    throw UserInfoCodecError("not a single type: " + quotedForLog(signature));
  switch (signature[0]) {
    case 's':
      return readBasic<std::string>(message);
    case 'o':
      return std::string(readBasic<sdbus::ObjectPath>(message));
    case 'g':
      return std::string(readBasic<sdbus::Signature>(message));
    case 'x':
      return readBasic<int64_t>(message);
    case 't':
      return readBasic<uint64_t>(message);
    // Writing uses only the 64-bit types; the narrower integers are taken for other senders.
    case 'i':
      return readBasic<int32_t>(message);
    case 'u':
      return readBasic<uint32_t>(message);
    case 'n':
      return readBasic<int16_t>(message);
    case 'q':
      return readBasic<uint16_t>(message);
    case 'y':
      return readBasic<uint8_t>(message);
    case 'd':
      return readBasic<double>(message);
    case 'b':
      return readBasic<bool>(message);
    case 'v':
      return variant(message, depth);
    case 'a':
      return array(message, signature.substr(1), depth);
    case '(':
      // The one struct with a property-list form; any other leaves the switch and throws.
      if (signature == "(sd)") {
        message.enterStruct(kDateContents);
        auto tag = readBasic<std::string>(message);
        auto seconds = readBasic<double>(message);
        message.exitStruct();
        if (tag != UserInfoCodec::kDateTag) throw UserInfoCodecError("struct (sd) with tag " + quotedForLog(tag));
        return plist::Date{seconds};
      }
      break;
  }
  throw UserInfoCodecError("no property-list form for D-Bus type " + quotedForLog(signature));
}

}  // namespace

// The user info itself is level 1. A new Checker for each call starts the size at zero.
void UserInfoCodec::validate(const plist::Dictionary& userInfo) { Checker().dictionary(userInfo, 1); }

void UserInfoCodec::validateText(const std::string& text, const char* what) { checkText(text, what); }

void UserInfoCodec::write(sdbus::Message& message, const plist::Dictionary& userInfo) {
  writeDictionary(message, userInfo);
}

plist::Dictionary UserInfoCodec::read(sdbus::Message& message) {
  std::string type, contents;
  message.peekType(type, contents);
  if (type != "a" || (contents != kDictionaryElement))
    throw UserInfoCodecError("user info is not a{sv}");
  // With "{sv}" checked above, array() takes its dictionary branch, so the value is a dictionary
  // and asDict() below can be dereferenced.
  plist::Value value = Reader().array(message, contents, 1);
  return std::move(*value.asDict());
}

void UserInfoCodec::writeVariant(sdbus::Message& message, const plist::Value& value) {
  // The qualifier picks the namespace's function; the bare name would find this member and recurse
  // without end.
  ipc::writeVariant(message, value);
}

plist::Value UserInfoCodec::readVariant(sdbus::Message& message) {
  std::string type, contents;
  message.peekType(type, contents);
  if (type != "v") throw UserInfoCodecError("value is not a variant");
  // Starts at level 1, so a dictionary directly in the variant may nest as deep as one taken by
  // read.
  return Reader().variant(message, 1);
}

std::string UserInfoCodec::signatureOf(const plist::Value& value) {
  switch (value.kind()) {
    case plist::Kind::Dictionary:
      return "a{sv}";
    case plist::Kind::Array:
      // Elements are variants whatever they hold, so the signature does not depend on them and an
      // empty array needs no special case.
      return "av";
    case plist::Kind::String:
      return "s";
    case plist::Kind::Integer:
      return value.isUnsignedInteger() ? "t" : "x";
    case plist::Kind::Real:
      return "d";
    case plist::Kind::Boolean:
      return "b";
    case plist::Kind::Data:
      return "ay";
    case plist::Kind::Date:
      return "(sd)";
    case plist::Kind::Null:
      break;
  }
  throw std::invalid_argument("user info holds a null value");
}

}  // namespace ipc
