// Binary property-list writer. Equal scalars (strings, numbers, booleans, data, dates)
// are written once and shared by reference, as Foundation and plistlib do.

#include <bit>
#include <limits>
#include <string>
#include <unordered_map>

#include "Platform/plist/BinaryFormat.h"
#include "Platform/plist/PropertyList.h"
#include "Platform/plist/Unicode.h"

namespace plist {

namespace {

using namespace bplist;

// Writes the low width bytes of v, highest first: 0x1234 at width 2 gives 0x12, 0x34. Higher bytes
// are dropped silently, so width must be known to hold v; above 8 the shift would be undefined.
void appendBE(std::string& out, std::uint64_t v, std::size_t width) {
  for (std::size_t i = width; i-- > 0;) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The results are powers of two because a marker stores the base-2 logarithm of the width, which
// countr_zero yields: 300 takes 2 bytes, so its integer marker is 0x11.
std::size_t widthFor(std::uint64_t v) {
  if (v <= 0xFF) return 1;
  if (v <= 0xFFFF) return 2;
  if (v <= 0xFFFFFFFF) return 4;
  return 8;
}

// Marker with the count in its low nibble, or 0xF and an integer object holding it.
void appendMarkerAndCount(std::string& out, std::uint8_t type, std::uint64_t n) {
  // 14 ASCII characters give the single byte 0x5E, but 15 give 0x5F 0x10 0x0F, since nibble 0xF is
  // reserved to say that a count follows. The low nibble of type must be zero for the OR to work.
  if (n < kCountFollows) {
    out += static_cast<char>(type | n);
    return;
  }
  out += static_cast<char>(type | kCountFollows);
  std::size_t width = widthFor(n);
  out += static_cast<char>(kInteger | std::countr_zero(width));
  appendBE(out, n, width);
}

// Good for one write: objects_ and scalars_ fill up and are not cleared. An object's index in
// objects_ is the number other objects refer to it by, so entries may be appended but not
// reordered or removed.
class BinaryWriter {
 public:
  Result<Data> write(const Value& root) {
    // The whole tree is flattened before any output is laid out, because the width of a reference
    // depends on the final number of objects.
    auto top = flatten(root, 0);
    if (!top) return Error{top.error()};

    const std::uint64_t numObjects = objects_.size();
    // The highest reference is numObjects - 1, so this width holds them all; 256 objects already
    // take 2 bytes.
    const std::size_t refSize = widthFor(numObjects);
    std::string out(kMagic, kMagicSize);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects_.size());
    for (const Object& o : objects_) {
      offsets.push_back(out.size());
      out += o.bytes;
      for (std::uint64_t r : o.refs) appendBE(out, r, refSize);
    }
    const std::uint64_t tableOffset = out.size();
    // Offsets only grow, so the last one is the largest and sets the width for the whole table.
    const std::size_t offsetSize = widthFor(offsets.empty() ? 0 : offsets.back());
    for (std::uint64_t off : offsets) appendBE(out, off, offsetSize);
    // Six zero bytes put the two sizes at Trailer::kOffsetIntSize and kObjectRefSize; the three
    // 8-byte fields then complete kTrailerSize.
    out.append(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    appendBE(out, numObjects, 8);
    appendBE(out, *top, 8);
    appendBE(out, tableOffset, 8);
    return Data(out.begin(), out.end());
  }

 private:
  struct Object {
    std::string bytes;  // a scalar's whole encoding, or a container's marker and count
    std::vector<std::uint64_t> refs;
  };

  Result<std::uint64_t> scalar(std::string bytes) {
    // The key is the full encoding, marker included, so integer 1 (0x10 0x01) and true (0x09) stay
    // apart, as do 0.0 and -0.0. The size read here, before push_back, is the index the new object
    // gets.
    auto [it, inserted] = scalars_.try_emplace(bytes, objects_.size());
    if (inserted) objects_.push_back(Object{std::move(bytes), {}});
    return it->second;
  }

  static Result<std::string> encodeScalar(const Value& v) {
    std::string b;
    switch (v.kind()) {
      case Kind::String: {
        const std::string& s = *v.asString();
        if (!unicode::isValidUtf8(s)) return Error{"string is not valid UTF-8"};
        if (unicode::isAscii(s)) {
          appendMarkerAndCount(b, kAsciiString, s.size());
          b += s;
        } else {
          std::u16string units = unicode::utf8ToUtf16(s);
          // The count is in UTF-16 units, not bytes: U+00E9 alone gives 0x61 0x00 0xE9.
          appendMarkerAndCount(b, kUtf16String, units.size());
          for (char16_t u : units) appendBE(b, u, 2);
        }
        return b;
      }
      case Kind::Integer:
        if (v.isUnsignedInteger()) {
          // The reader takes 8-byte integers as signed, so a value above INT64_MAX needs the
          // 16-byte form to stay positive.
          b += static_cast<char>(kInteger | 4);  // 16 bytes, high word zero
          appendBE(b, 0, 8);
          appendBE(b, *v.asUInt64(), 8);
        } else if (std::int64_t i = *v.asInt64(); i < 0) {
          b += static_cast<char>(kInteger | 3);
          appendBE(b, static_cast<std::uint64_t>(i), 8);
        } else {
          // Widths below 8 are read as unsigned, so 200 fits in one byte (0x10 0xC8), whereas a
          // negative number needs all 8.
          std::size_t width = widthFor(static_cast<std::uint64_t>(i));
          b += static_cast<char>(kInteger | std::countr_zero(width));
          appendBE(b, static_cast<std::uint64_t>(i), width);
        }
        return b;
      case Kind::Real:
        b += static_cast<char>(kReal | 3);
        appendBE(b, std::bit_cast<std::uint64_t>(*v.asReal()), 8);
        return b;
      case Kind::Boolean:
        b += static_cast<char>(*v.asBool() ? kTrue : kFalse);
        return b;
      case Kind::Data: {
        const Data& d = *v.asData();
        appendMarkerAndCount(b, kData, d.size());
        b.append(d.begin(), d.end());
        return b;
      }
      case Kind::Date:
        b += static_cast<char>(kDate);
        appendBE(b, std::bit_cast<std::uint64_t>(v.asDate()->secondsSinceReferenceDate), 8);
        return b;
      default: return Error{"not a scalar"};
    }
  }

  Result<std::uint64_t> flatten(const Value& v, std::size_t depth) {
    switch (v.kind()) {
      case Kind::Null: return Error{"a null value cannot be written to a property list"};
      case Kind::Dictionary: {
        if (depth >= kMaxDepth) return Error{"nesting deeper than " + std::to_string(kMaxDepth)};
        const Dictionary& d = *v.asDict();
        // The container takes its slot before its children, so a root container has index 0.
        // Containers are not shared: two equal arrays become two objects.
        const std::uint64_t index = addContainer(kDict, d.size());
        std::vector<std::uint64_t> refs;
        refs.reserve(2 * d.size());
        // All key references come before all value references, in the same entry order, because
        // readDict pairs key i with value i across the two halves.
        for (const Entry& e : d) {
          auto key = flatten(Value(e.key), depth + 1);
          if (!key) return key;
          refs.push_back(*key);
        }
        for (const Entry& e : d) {
          auto value = flatten(e.value, depth + 1);
          if (!value) return value;
          refs.push_back(*value);
        }
        // Looked up by index only now: flattening the children grows objects_, which may
        // reallocate and would leave an earlier reference dangling.
        objects_[index].refs = std::move(refs);
        return index;
      }
      case Kind::Array: {
        if (depth >= kMaxDepth) return Error{"nesting deeper than " + std::to_string(kMaxDepth)};
        const Array& a = *v.asArray();
        const std::uint64_t index = addContainer(kArray, a.size());
        std::vector<std::uint64_t> refs;
        refs.reserve(a.size());
        for (const Value& e : a) {
          auto value = flatten(e, depth + 1);
          if (!value) return value;
          refs.push_back(*value);
        }
        objects_[index].refs = std::move(refs);
        return index;
      }
      default: {
        auto bytes = encodeScalar(v);
        if (!bytes) return Error{bytes.error()};
        return scalar(std::move(*bytes));
      }
    }
  }

  std::uint64_t addContainer(std::uint8_t type, std::uint64_t count) {
    Object o;
    appendMarkerAndCount(o.bytes, type, count);
    objects_.push_back(std::move(o));
    return objects_.size() - 1;
  }

  std::vector<Object> objects_;
  std::unordered_map<std::string, std::uint64_t> scalars_;
};

}  // namespace

Result<Data> writeBinary(const Value& value) { return BinaryWriter().write(value); }

}  // namespace plist
