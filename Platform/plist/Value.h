#pragma once
// plist::Value: one value type for everything a property list holds (dictionary, array,
// string, integer, real, boolean, data, date), plus an empty/null state.
//
// Values have value semantics: copying a Value copies the whole tree.
//
// Kinds and their storage:
//   Null        the default state; property-list files cannot hold it (writers refuse it)
//   Dictionary  string keys in insertion order: a vector of entries, and once it holds
//               kIndexedFrom entries an index of their positions (KeyPositions), so that
//               finding a key takes constant time however many it holds. Setting an
//               existing key keeps its position, a new key goes last, removing a key moves
//               the ones behind it forward (set again, it goes last); readers keep the
//               order of the file. Keys are not to be changed through an iterator.
//   Array       std::vector<Value>
//   String      UTF-8 std::string
//   Integer     a signed 64-bit value, or an unsigned one above INT64_MAX. Unsigned values
//               that fit in int64 are stored signed, so Value(1u) == Value(1).
//   Real        double (NaN, infinities and -0.0 are kept)
//   Boolean     bool
//   Data        bytes (plist::Data)
//   Date        plist::Date: seconds since 2001-01-01T00:00:00Z as a double, like NSDate
//
// Equality, two flavours:
//   a == b        strict: same kind and same content. Integer 1, real 1.0 and true are
//                 three different values. Reals compare with IEEE ==, except that NaN
//                 equals NaN (so == stays an equivalence and round trips compare equal).
//   a.isEqual(b)  as Foundation's isEqual: compares property-list trees: integers, reals
//                 and booleans are all numbers and compare by numeric value (1 == 1.0 ==
//                 true; 2^64-1 != -1); NaN equals nothing; everything else as ==.
//   Both ignore the order of dictionary keys (dictionaries are equal when they hold the
//   same keys with equal values), as NSDictionary does.
//
// Readings (Foundation's boolValue / integerValue of a stored value, for settings):
//   readBool()     true/false; a number is true when non-zero; a string is true when it
//                  starts (after leading white space, an optional sign and leading zeros)
//                  with Y, y, T, t or a digit 1-9. nullopt for other kinds.
//   readInteger()  an integer as it is (unsigned above INT64_MAX saturates to INT64_MAX);
//                  a real truncated toward zero (saturating, NaN gives 0); a boolean as
//                  0/1; a string by its leading decimal digits after white space and an
//                  optional sign (saturating; no digits gives 0). nullopt for other kinds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace plist {

// Deepest nesting of containers that readers accept and writers produce.
inline constexpr std::size_t kMaxDepth = 512;

using Data = std::vector<std::uint8_t>;

// A point in time as seconds since 2001-01-01T00:00:00Z (the property-list epoch).
struct Date {
  double secondsSinceReferenceDate = 0;

  // Seconds between the Unix epoch (1970-01-01) and the reference date.
  static constexpr double kUnixEpochOffset = 978307200.0;
  static Date fromUnixTime(double seconds) { return Date{seconds - kUnixEpochOffset}; }
  double unixTime() const { return secondsSinceReferenceDate + kUnixEpochOffset; }

  // NaN equals NaN here, as for reals under Value's strict ==.
  friend bool operator==(const Date& a, const Date& b) {
    const double x = a.secondsSinceReferenceDate, y = b.secondsSinceReferenceDate;
    return x == y || (x != x && y != y);
  }
};

class Value;
class Dictionary;
using Array = std::vector<Value>;

enum class Kind { Null, Dictionary, Array, String, Integer, Real, Boolean, Data, Date };
const char* kindName(Kind kind);

// A dictionary entry: key and value.
struct Entry;
class KeyPositions;

class Dictionary {
 public:
  using iterator = std::vector<Entry>::iterator;
  using const_iterator = std::vector<Entry>::const_iterator;

  // The size from which the positions of the keys are indexed; smaller dictionaries are
  // searched entry by entry, which is quicker for a few keys.
  static constexpr std::size_t kIndexedFrom = 16;

  Dictionary();
  Dictionary(std::initializer_list<Entry> entries);  // a repeated key: the last value wins
  Dictionary(const Dictionary&);
  Dictionary(Dictionary&&) noexcept;
  Dictionary& operator=(const Dictionary&);
  Dictionary& operator=(Dictionary&&) noexcept;
  ~Dictionary();

  std::size_t size() const;
  bool empty() const;
  bool contains(std::string_view key) const;

  // The entry of key, or end().
  const_iterator find(std::string_view key) const;
  iterator find(std::string_view key);

  // The value under key, or nullptr.
  const Value* get(std::string_view key) const;
  Value* get(std::string_view key);

  // The value under key, inserted as Null at the end when missing.
  Value& operator[](std::string_view key);

  // Sets key to value: replaces in place when present, appends otherwise.
  void set(std::string_view key, Value value);
  // Removes key; returns whether it was there. The keys behind it move forward, which takes
  // time linear in the size: to remove many keys, removeIf() takes one pass.
  bool remove(std::string_view key);
  // Removes every entry `removed` accepts, in one pass; the others keep their order.
  // Returns how many were removed.
  std::size_t removeIf(const std::function<bool(const Entry&)>& removed);
  void clear();

  // Typed lookups: the default when the key is missing or holds another kind.
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  std::int64_t getInteger(std::string_view key, std::int64_t fallback = 0) const;
  double getReal(std::string_view key, double fallback = 0) const;  // a real or integer
  bool getBool(std::string_view key, bool fallback = false) const;
  const Dictionary* getDict(std::string_view key) const;
  const Array* getArray(std::string_view key) const;

  std::vector<std::string> keys() const;
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;

  // Appends without looking for an existing key: for callers that know it is new.
  void appendUnchecked(std::string key, Value value);
  void reserve(std::size_t n);

  bool operator==(const Dictionary& other) const;  // strict, key order ignored
  bool isEqual(const Dictionary& other) const;     // Foundation-like, key order ignored

 private:
  std::optional<std::size_t> positionOf(std::string_view key) const;
  Entry& append(std::string key, Value value);
  // Indexes the entries from scratch (none below kIndexedFrom).
  void indexAll();

  std::vector<Entry> entries_;
  std::unique_ptr<KeyPositions> positions_;  // held from kIndexedFrom entries on
};

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(Dictionary d) : v_(std::move(d)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(bool b) : v_(b) {}
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  Value(T n) {
    if constexpr (std::is_signed_v<T>) {
      v_ = static_cast<std::int64_t>(n);
    } else {
      setUnsigned(static_cast<std::uint64_t>(n));
    }
  }
  Value(double d) : v_(d) {}
  Value(float f) : v_(static_cast<double>(f)) {}
  Value(Data d) : v_(std::move(d)) {}
  Value(Date d) : v_(d) {}

  static Value dict(std::initializer_list<Entry> entries);
  static Value array(std::initializer_list<Value> values);

  Kind kind() const { return static_cast<Kind>(v_.index() == kUnsignedIndex ? 4 : kindIndex()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isDict() const { return kind() == Kind::Dictionary; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isString() const { return kind() == Kind::String; }
  bool isInteger() const { return kind() == Kind::Integer; }
  bool isReal() const { return kind() == Kind::Real; }
  bool isBool() const { return kind() == Kind::Boolean; }
  bool isData() const { return kind() == Kind::Data; }
  bool isDate() const { return kind() == Kind::Date; }
  bool isNumber() const { return isInteger() || isReal() || isBool(); }
  // An integer above INT64_MAX (only readable through asUInt64()).
  bool isUnsignedInteger() const { return v_.index() == kUnsignedIndex; }

  // Access to a kind without conversion: nullptr / nullopt for any other kind.
  const Dictionary* asDict() const { return std::get_if<Dictionary>(&v_); }
  Dictionary* asDict() { return std::get_if<Dictionary>(&v_); }
  const Array* asArray() const { return std::get_if<Array>(&v_); }
  Array* asArray() { return std::get_if<Array>(&v_); }
  const std::string* asString() const { return std::get_if<std::string>(&v_); }
  const Data* asData() const { return std::get_if<Data>(&v_); }
  std::optional<Date> asDate() const;
  std::optional<bool> asBool() const;
  // An integer that fits the type (an unsigned one above INT64_MAX has no int64 form, a
  // negative one no uint64 form).
  std::optional<std::int64_t> asInt64() const;
  std::optional<std::uint64_t> asUInt64() const;
  // A real, or an integer converted to double.
  std::optional<double> asReal() const;

  // Typed getters with defaults (no coercion: another kind gives the default).
  std::string stringOr(std::string_view fallback) const;
  std::int64_t integerOr(std::int64_t fallback) const;
  double realOr(double fallback) const;
  bool boolOr(bool fallback) const;

  // Foundation's boolValue / integerValue readings (see the top of this file).
  std::optional<bool> readBool() const;
  std::optional<std::int64_t> readInteger() const;

  // Dictionary helpers: get() is nullptr unless this is a dictionary holding key.
  // operator[] and set() turn a Null value into an empty dictionary first; on any other
  // kind they are a programming error (std::logic_error).
  const Value* get(std::string_view key) const;
  Value* get(std::string_view key);
  Value& operator[](std::string_view key);
  void set(std::string_view key, Value value);
  bool remove(std::string_view key);  // false unless a dictionary held key

  // Array helpers: nullptr when out of range or not an array. push_back turns Null into
  // an empty array first; on another kind it is a std::logic_error.
  const Value* at(std::size_t index) const;
  void push_back(Value value);

  // Number of entries of a dictionary or elements of an array; 0 otherwise.
  std::size_t size() const;

  bool operator==(const Value& other) const;
  bool isEqual(const Value& other) const;

  // A short human-readable description for logs and test failures (not a file format).
  std::string describe() const;

 private:
  // Alternative order follows Kind, with the unsigned integer last.
  using Storage = std::variant<std::monostate, Dictionary, Array, std::string, std::int64_t,
                               double, bool, Data, Date, std::uint64_t>;
  static constexpr std::size_t kUnsignedIndex = 9;
  int kindIndex() const { return static_cast<int>(v_.index()); }
  void setUnsigned(std::uint64_t n);

  Storage v_;
};

struct Entry {
  std::string key;
  Value value;
};

// Compares two numbers by value (integers, reals and booleans; false for anything else).
bool numbersEqual(const Value& a, const Value& b);

}  // namespace plist
