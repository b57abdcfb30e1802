/*
 * Wraps rapidjson access so that a wrong type, a missing member or a bad index raises Exception
 * with a readable message instead of hitting rapidjson's assertions. Lookups in
 * ThrowingRapidJsonWrapper check the kind of value first, then return a RapidJsonValue that points
 * into the existing document. ValueToT turns such a value into a C++ type, with its own rules for
 * each type. The document must therefore outlive the wrappers and must not be restructured while
 * they are in use.
 */
#include "CrossPlatform/plugin_manager/src/RapidJsonUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Corvane::RapidJsonUtils {
namespace {

// rapidjson's Type number, as shown in the messages: 0 null, 1 false, 2 true, 3 object, 4 array, 5
// string, 6 number.
int typeNumber(const Value& value) { return static_cast<int>(value.GetType()); }

// The string's text up to its first NUL byte.
std::string textOf(const Value& value) { return std::string(value.GetString()); }

// A number whose value is an integer in [low, high], as that integer.
template <typename I>
bool integralNumber(const Value& value, I& result) {
  constexpr double kLow = static_cast<double>(std::numeric_limits<I>::min());
  constexpr double kHigh = static_cast<double>(std::numeric_limits<I>::max());
  if (value.IsInt64()) {
    const std::int64_t n = value.GetInt64();
    if (n < static_cast<std::int64_t>(kLow) || n > static_cast<std::int64_t>(kHigh)) return false;
    result = static_cast<I>(n);
    return true;
  }
  // Only numbers above the signed 64-bit maximum get here, as smaller ones also pass IsInt64().
  if (value.IsUint64()) {
    const std::uint64_t n = value.GetUint64();
    if (n > static_cast<std::uint64_t>(kHigh)) return false;
    result = static_cast<I>(n);
    return true;
  }
  const double d = value.GetDouble();
  // Written as a negated range test so that NaN fails too. For int, 3.0 and 1e3 are accepted as 3
  // and 1000, while 2.5 is refused. The range has to be checked before the cast, which is
  // undefined for values that do not fit.
  if (!(d >= kLow && d <= kHigh) || std::trunc(d) != d) return false;
  result = static_cast<I>(d);
  return true;
}

// The first member with exactly that name, in document order; null when there is none.
// (Indexing instead of comparing rapidjson's member iterators, which C++20 finds ambiguous.)
Value::Member* findMember(Value& object, const char* name, std::size_t length) {
  auto members = object.MemberBegin();
  for (rapidjson::SizeType i = 0; i < object.MemberCount(); ++i) {
    Value::Member& member = members[i];
    // Comparing lengths first keeps memcmp inside both names and lets a name contain NUL bytes.
    if (member.name.GetStringLength() == length && std::memcmp(member.name.GetString(), name, length) == 0)
      return &member;
  }
  return nullptr;
}

}  // namespace

Exception::Exception(const char* format, ...) : message_(kCapacity, '\0') {
  va_list args;
  va_start(args, format);
  // Longer messages are cut to kCapacity - 1 characters; vsnprintf still ends them with NUL.
  std::vsnprintf(message_.data(), message_.size(), format, args);
  va_end(args);
}

// Strict: neither 0 and 1 nor the strings "true" and "false" are converted.
template <>
bool ValueToT<bool>::GetValue(const Value& value) {
  if (!value.IsBool()) throw Exception("ValueToT<bool>::GetValue(), unsupported rapidjson::Type (value: %d)", typeNumber(value));
  return value.GetBool();
}

template <>
std::string ValueToT<std::string>::GetValue(const Value& value) {
  if (!value.IsString())
    throw Exception("ValueToT<std::string>::GetValue(), unsupported rapidjson::Type (value: %d)", typeNumber(value));
  return textOf(value);
}

template <>
int ValueToT<int>::GetValue(const Value& value) {
  if (value.IsString()) {
    const std::string text = textOf(value);
    try {
      // Base 0 takes the base from the prefix: "0x1F" gives 31, "010" gives 8 and "10" gives 10.
      return std::stoi(text, nullptr, 0);
    } catch (const std::logic_error&) {
      throw Exception("ValueToT<int>::GetValue(), failed to convert to int the string \"%s\"", text.c_str());
    }
  }
  int result = 0;
  // A number such as 2.5 also ends up here, so the reported type can be 6 although numbers are
  // supported.
  if (!value.IsNumber() || !integralNumber(value, result))
    throw Exception("ValueToT<int>::GetValue(), unsupported rapidjson::Type (value: %d)", typeNumber(value));
  return result;
}

template <>
unsigned int ValueToT<unsigned int>::GetValue(const Value& value) {
  if (value.IsString()) {
    const std::string text = textOf(value);
    try {
      // Text is parsed as int, so "2147483648" is refused, while the JSON number 2147483648 is
      // accepted below.
      return static_cast<unsigned int>(std::stoi(text, nullptr, 0));
    } catch (const std::logic_error& error) {
      throw Exception("ValueToT<unsigned int>::GetValue(), failed to convert to int the string \"%s\". Exception message: %s",
                      text.c_str(), error.what());
    }
  }
  unsigned int result = 0;
  if (!value.IsNumber() || !integralNumber(value, result))
    throw Exception("ValueToT<unsigned int>::GetValue(), unsupported rapidjson::Type (value: %d)", typeNumber(value));
  return result;
}

template <>
float ValueToT<float>::GetValue(const Value& value) {
  if (!value.IsNumber())
    throw Exception("ValueToT<float>::GetValue(), unsupported rapidjson::Type (value: %d)", typeNumber(value));
  const double d = value.GetDouble();
  // Converting a double beyond float's range is undefined, so such values are mapped to infinity
  // explicitly: 1e39 becomes positive infinity, -1e39 negative.
  constexpr double kMax = std::numeric_limits<float>::max();
  if (d > kMax) return std::numeric_limits<float>::infinity();
  if (d < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

template <typename T, typename P>
RapidJsonValue ThrowingRapidJsonWrapper<T, P>::Iterator::operator*() const {
  return RapidJsonValue(const_cast<Value*>(element_), false);
}

// A member holding null counts as absent here, yet operator[] still returns it: for {"a": null},
// HasMember("a") is false and ["a"] gives the null value.
template <typename T, typename P>
bool ThrowingRapidJsonWrapper<T, P>::HasMember(const char* memberName) const {
  if (!wrapped_->IsObject()) throw Exception("HasMember(\"%s\") only works with objects", memberName ? memberName : "");
  if (memberName == nullptr) throw Exception("HasMember() 'memberName' parameter cannot be nullptr");
  const Value::Member* member = findMember(*wrapped_, memberName, std::strlen(memberName));
  return member != nullptr && !member->value.IsNull();
}

template <typename T, typename P>
RapidJsonValue ThrowingRapidJsonWrapper<T, P>::operator[](const std::string& memberName) const {
  if (!wrapped_->IsObject()) throw Exception("operator[\"%s\"] only works with object types", memberName.c_str());
  // With duplicate names the first one wins, the same one HasMember looks at.
  if (Value::Member* member = findMember(*wrapped_, memberName.data(), memberName.size()))
    return RapidJsonValue(&member->value, false);
  throw Exception("Member \"%s\" does not exist", memberName.c_str());
}

template <typename T, typename P>
RapidJsonValue ThrowingRapidJsonWrapper<T, P>::operator[](unsigned index) const {
  if (!wrapped_->IsArray()) throw Exception("operator[%d] only works with array types", static_cast<int>(index));
  // For an array of three, index 2 is the last valid one and 3 throws; an empty array refuses
  // every index.
  if (index >= wrapped_->Size())
    throw Exception("operator[%d], index exceeds array size of %d", static_cast<int>(index),
                    static_cast<int>(wrapped_->Size()));
  return RapidJsonValue(&(*wrapped_)[index], false);
}

template <typename T, typename P>
typename ThrowingRapidJsonWrapper<T, P>::Iterator ThrowingRapidJsonWrapper<T, P>::begin() const {
  if (!wrapped_->IsArray()) throw Exception("begin() only works with array types");
  return Iterator(wrapped_->Begin());
}

// One past the last element, so it is for comparison only; in an empty array it equals begin().
template <typename T, typename P>
typename ThrowingRapidJsonWrapper<T, P>::Iterator ThrowingRapidJsonWrapper<T, P>::end() const {
  if (!wrapped_->IsArray()) throw Exception("begin() only works with array types");
  return Iterator(wrapped_->End());
}

// The member templates are defined in this source file, so they must be instantiated here for each
// wrapped type; using another type elsewhere would fail to link until it is added.
template class ThrowingRapidJsonWrapper<Document, Value*>;
template class ThrowingRapidJsonWrapper<Value, Value*>;

}  // namespace Corvane::RapidJsonUtils
