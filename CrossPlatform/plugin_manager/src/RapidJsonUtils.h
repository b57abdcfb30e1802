#pragma once
// Reading JSON (plug-in messages, manifests) as a straight sequence of lookups and
// conversions: every access that cannot be satisfied throws one exception type,
// Corvane::RapidJsonUtils::Exception, with a formatted message. Nothing here logs.

#include <rapidjson/document.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace Corvane::RapidJsonUtils {

using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>>;
using Value = rapidjson::GenericValue<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>>;

class Exception : public std::exception {
 public:
  static constexpr std::size_t kCapacity = 4096;  // the message ends after 4,095 characters

  explicit Exception(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* what() const noexcept override { return message_.data(); }

 private:
  std::vector<char> message_;
};

// Conversions of a JSON value to a C++ type; the failure messages name the target type.
template <typename T, typename Encoding = rapidjson::UTF8<>, typename Allocator = rapidjson::MemoryPoolAllocator<>>
struct ValueToT {
  static T GetValue(const rapidjson::GenericValue<Encoding, Allocator>& value);
};

template <>
bool ValueToT<bool>::GetValue(const Value& value);
template <>
std::string ValueToT<std::string>::GetValue(const Value& value);
template <>
int ValueToT<int>::GetValue(const Value& value);
template <>
unsigned int ValueToT<unsigned int>::GetValue(const Value& value);
template <>
float ValueToT<float>::GetValue(const Value& value);

template <typename T, typename P>
class ThrowingRapidJsonWrapper;
using RapidJsonValue = ThrowingRapidJsonWrapper<Value, Value*>;

// A document or value with throwing accessors. A default-constructed document wrapper owns
// a new, empty document; other wrappers refer to a document or value that lives elsewhere
// (value wrappers never outlive their document).
template <typename T, typename P>
class ThrowingRapidJsonWrapper {
 public:
  class Iterator {
   public:
    explicit Iterator(const Value* element) : element_(element) {}
    RapidJsonValue operator*() const;
    Iterator& operator++() {
      ++element_;
      return *this;
    }
    bool operator==(const Iterator& other) const = default;

   private:
    const Value* element_;
  };

  ThrowingRapidJsonWrapper() : wrapped_(new T()), owned_(true) {}
  ThrowingRapidJsonWrapper(T* wrapped, bool owned) : wrapped_(wrapped), owned_(owned) {}
  ThrowingRapidJsonWrapper(const ThrowingRapidJsonWrapper& other) : wrapped_(other.wrapped_), owned_(false) {}
  ThrowingRapidJsonWrapper(ThrowingRapidJsonWrapper&& other) noexcept : wrapped_(other.wrapped_), owned_(other.owned_) {
    other.owned_ = false;
  }
  ThrowingRapidJsonWrapper& operator=(const ThrowingRapidJsonWrapper&) = delete;
  ~ThrowingRapidJsonWrapper() {
    if (owned_) delete wrapped_;
  }

  // True for an object member whose value is not null; throws when this is no object.
  bool HasMember(const char* memberName) const;
  RapidJsonValue operator[](const std::string& memberName) const;
  RapidJsonValue operator[](unsigned index) const;
  Iterator begin() const;
  Iterator end() const;
  // One of bool, std::string, int, unsigned int, float.
  template <typename R>
  R Get() const;

  T& Wrapped() const { return *wrapped_; }
  rapidjson::Type GetType() const { return wrapped_->GetType(); }

 private:
  T* wrapped_;
  bool owned_;
};

using RapidJsonDoc = ThrowingRapidJsonWrapper<Document, Value*>;

extern template class ThrowingRapidJsonWrapper<Document, Value*>;
extern template class ThrowingRapidJsonWrapper<Value, Value*>;

template <typename T, typename P>
template <typename R>
R ThrowingRapidJsonWrapper<T, P>::Get() const {
  if (wrapped_->IsObject()) throw Exception("Get() does not work with object types");
  return ValueToT<R>::GetValue(*wrapped_);
}

}  // namespace Corvane::RapidJsonUtils
