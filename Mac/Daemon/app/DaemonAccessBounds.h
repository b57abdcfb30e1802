#pragma once
// What a caller may hand the settings-interface server: for every method of both
// interfaces the bound of each argument, in argument order, as one table. A value beyond
// its bound is refused before the method runs (org.freedesktop.DBus.Error.InvalidArgs and
// a log line naming the method), so no caller can make the agent store, log or keep more
// than a settings window ever sends.
//
// The limits are generous for real use: a whole device settings dictionary of the largest
// product with a hundred application profiles passes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/plist/Value.h"

namespace agent {

// Limits of a dictionary argument, counted over every level.
struct DictionaryLimits {
  std::size_t values;       // keys of dictionaries and elements of arrays, at all levels
  int depth;                // nesting levels, the argument itself being level 1
  std::size_t textBytes;    // one key or string value
  std::size_t dataBytes;    // one data value
  std::size_t totalBytes;   // all keys, strings and data together
};

struct ArgumentBound {
  enum class Kind {
    kNumber,      // any value of its type (booleans, counts, contexts, serials, dates)
    kProductId,   // the global settings (0xFFFF) or a product the agent knows
    kText,        // a string of at most `bytes` bytes
    kData,        // a byte array of at most `bytes` bytes
    kDictionary,  // a dictionary within `dictionary`
    kDictionaries,  // at most `count` dictionaries, each within `dictionary`
  };
  Kind kind = Kind::kNumber;
  std::size_t bytes = 0;
  std::size_t count = 0;
  DictionaryLimits dictionary{};
};

struct MethodBounds {
  const char* method;
  std::vector<ArgumentBound> arguments;
};

class DaemonAccessBounds {
 public:
  // Whether a product (model) id may be named by a caller; the global settings' id is
  // always accepted before this is asked.
  using ProductCheck = std::function<bool(std::uint32_t productId)>;

  explicit DaemonAccessBounds(ProductCheck knownProduct);

  // The table, one row per method of both interfaces.
  static const std::vector<MethodBounds>& table();
  // The row of a method; null for a method the table lacks.
  static const MethodBounds* boundsFor(std::string_view method);

  // Each throws ipc::ArgumentError naming the argument and its bound when the value is
  // beyond it.
  void checkProductId(std::size_t index, std::uint32_t productId) const;
  static void checkText(std::size_t index, const ArgumentBound& bound, const std::string& text);
  static void checkData(std::size_t index, const ArgumentBound& bound, const plist::Data& data);
  static void checkDictionary(std::size_t index, const DictionaryLimits& limits, const plist::Dictionary& dictionary);
  static void checkDictionaries(std::size_t index, const ArgumentBound& bound, const plist::Array& dictionaries);

 private:
  ProductCheck knownProduct_;
};

}  // namespace agent
