/*
 * Writes message arguments to fit a D-Bus signature, filling strings, booleans and 32-bit unsigned
 * numbers from the object's own values and most other types with fixed ones. `completeTypes` cuts
 * the signature into single complete types, and `writeOne` writes each, calling itself for the
 * contents of structs and arrays. One running index passes through the whole `write` call and
 * picks the unsigned numbers.
 */
#include "Platform/ipc/tests/HostileArguments.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <stdexcept>

namespace ipc::testing {

namespace {
// The end of the complete type that starts at `at`.
std::size_t endOfType(const std::string& signature, std::size_t at) {
  if (at >= signature.size()) throw std::invalid_argument("a signature ends inside a type: " + signature);
  switch (signature[at]) {
    case 'a':
      // An array reaches to the end of its element type: in "a{sv}u" the group closes at index 4,
      // so the array ends at 5 and "u" starts the next type.
      return endOfType(signature, at + 1);
    case '(':
    case '{': {
      const char close = signature[at] == '(' ? ')' : '}';
      // Stepping over whole types keeps an inner bracket from ending the outer group: "(a(ii)u)"
      // ends at 8, not at 6.
      std::size_t next = at + 1;
      while (next < signature.size() && signature[next] != close) next = endOfType(signature, next);
      if (next >= signature.size()) throw std::invalid_argument("an unclosed group in " + signature);
      return next + 1;
    }
    // Unknown letters pass here as one-character types; `writeOne` is what rejects them.
    default:
      return at + 1;
  }
}
}  // namespace

std::vector<std::string> completeTypes(const std::string& signature) {
  std::vector<std::string> types;
  for (std::size_t at = 0; at < signature.size();) {
    const std::size_t end = endOfType(signature, at);
    types.push_back(signature.substr(at, end - at));
    at = end;
  }
  return types;
}

void HostileArguments::write(sdbus::Message& message, const std::string& signature) const {
  std::size_t unsignedIndex = 0;
  for (const auto& type : completeTypes(signature)) writeOne(message, type, unsignedIndex);
}

void HostileArguments::writeOne(sdbus::Message& message, const std::string& type, std::size_t& unsignedIndex) const {
  switch (type[0]) {
    case 'y': message << std::uint8_t(0); return;
    case 'b': message << flag; return;
    case 'n': message << std::int16_t(0); return;
    case 'q': message << std::uint16_t(0); return;
    case 'i': message << std::int32_t(0); return;
    case 'u': {
      // The last number repeats once the list runs out: {5, 9} with "uuu" writes 5, 9, 9. With an
      // empty list the subtraction wraps around and `at` throws.
      const std::size_t index = std::min(unsignedIndex++, unsignedNumbers.size() - 1);
      message << unsignedNumbers.at(index);
      return;
    }
    case 'x': message << std::int64_t(0); return;
    case 't': message << std::uint64_t(0); return;
    case 'd': message << 0.0; return;
    case 's': message << text; return;
    case 'o': message << sdbus::ObjectPath("/made/up"); return;
    case 'g': message << sdbus::Signature("s"); return;
    case 'v':
      message.openVariant("s");
      message << text;
      message.closeVariant();
      return;
    case '(': {
      // Strips the parentheses, so "(su)" opens the struct as "su". The members draw on the same
      // index as the arguments outside it.
      const std::string inner = type.substr(1, type.size() - 2);
      message.openStruct(inner);
      for (const auto& member : completeTypes(inner)) writeOne(message, member, unsignedIndex);
      message.closeStruct();
      return;
    }
    case 'a': {
      const std::string element = type.substr(1);
      // A byte array carries the bytes of `text`, where the general path would write a single
      // zero.
      if (element == "y") {
        message << std::vector<std::uint8_t>(text.begin(), text.end());
        return;
      }
      message.openContainer(element);
      if (element[0] == '{') {
        const auto entry = completeTypes(element.substr(1, element.size() - 2));
        // String-keyed dictionaries get two entries, one under `text` and one under "name"; other
        // arrays get a single element.
        for (const std::string& key : {text, std::string("name")}) {
          // The entry's signature goes in without braces: "{sv}" opens as "sv".
          message.openDictEntry(entry.at(0) + entry.at(1));
          if (entry[0] == "s")
            message << key;
          else
            writeOne(message, entry[0], unsignedIndex);
          writeOne(message, entry.at(1), unsignedIndex);
          message.closeDictEntry();
          if (entry[0] != "s") break;  // a second entry would repeat the key
        }
      } else {
        writeOne(message, element, unsignedIndex);
      }
      message.closeContainer();
      return;
    }
    default:
      throw std::invalid_argument("no argument of type " + type + " is written");
  }
}

}  // namespace ipc::testing
