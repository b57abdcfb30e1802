// Binary property-list reader. Every offset, count and reference is checked against the
// file; nesting stops at kMaxDepth (which also ends reference cycles) and the memory the
// values take is bounded by the file's size, so shared references (each one becomes a
// copy) cannot expand a small file into a huge tree.

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "Platform/plist/BinaryFormat.h"
#include "Platform/plist/DictionaryBuilder.h"
#include "Platform/plist/PropertyList.h"
#include "Platform/plist/Unicode.h"

namespace plist {

namespace {

using namespace bplist;

// What a file may expand to: kExpansion times its size, at least kMinExpansion (so the
// shared containers that writers produce for repeated values still read from small files)
// and never more than kMaxExpansion.
constexpr std::uint64_t kExpansion = 64;
constexpr std::uint64_t kMinExpansion = 16 * 1024 * 1024;
constexpr std::uint64_t kMaxExpansion = 256 * 1024 * 1024;

class BinaryReader {
 public:
  explicit BinaryReader(std::span<const std::uint8_t> bytes) : b_(bytes) {}

  Result<Value> read() {
    if (b_.size() < kMagicSize + kTrailerSize + 1 ||
        std::memcmp(b_.data(), kMagic, kMagicSize) != 0) {
      return Error{"not a binary property list (no bplist00 header or too short)"};
    }
    const std::size_t t = b_.size() - kTrailerSize;
    offsetSize_ = b_[t + Trailer::kOffsetIntSize];
    refSize_ = b_[t + Trailer::kObjectRefSize];
    const std::uint64_t numObjects = be(t + Trailer::kNumObjects, 8);
    const std::uint64_t top = be(t + Trailer::kTopObject, 8);
    const std::uint64_t tableOffset = be(t + Trailer::kOffsetTableOffset, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) {
      return Error{"binary property list: bad offset or reference size in trailer"};
    }
    if (numObjects == 0 || top >= numObjects) {
      return Error{"binary property list: bad object count or top object"};
    }
    // Objects lie between the header and the offset table; the table ends at the trailer.
    if (tableOffset < kMagicSize || tableOffset > t ||
        numObjects > (t - tableOffset) / offsetSize_) {
      return Error{"binary property list: offset table outside the file"};
    }
    numObjects_ = numObjects;
    tableOffset_ = tableOffset;
    objectsEnd_ = tableOffset;
    budget_ = std::clamp(kExpansion * b_.size(), kMinExpansion, kMaxExpansion);
    return readObject(top, 0);
  }

 private:
  std::uint64_t be(std::size_t at, std::size_t n) const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | b_[at + i];
    return v;
  }

  static Error fail(const std::string& what) { return Error{"binary property list: " + what}; }

  // Start of object ref, checked to lie in the object area.
  Result<std::size_t> objectOffset(std::uint64_t ref) const {
    if (ref >= numObjects_) return fail("object reference out of range");
    std::uint64_t off = be(tableOffset_ + ref * offsetSize_, offsetSize_);
    if (off < kMagicSize || off >= objectsEnd_) return fail("object offset outside the object area");
    return static_cast<std::size_t>(off);
  }

  // Checks that n bytes starting at `at` lie in the object area.
  bool fits(std::size_t at, std::uint64_t n) const { return at <= objectsEnd_ && n <= objectsEnd_ - at; }

  // The count of an object whose marker is at `at`; `payload` is set to where its payload
  // starts.
  Result<std::uint64_t> count(std::size_t at, std::size_t& payload) const {
    std::uint8_t low = b_[at] & 0x0F;
    if (low != kCountFollows) {
      payload = at + 1;
      return std::uint64_t{low};
    }
    std::size_t p = at + 1;
    if (!fits(p, 1)) return fail("truncated count");
    std::uint8_t marker = b_[p];
    if ((marker & 0xF0) != kInteger) return fail("count is not an integer");
    unsigned n = marker & 0x0F;
    if (n > 3) return fail("count wider than 8 bytes");
    std::size_t width = std::size_t{1} << n;
    if (!fits(p + 1, width)) return fail("truncated count");
    std::uint64_t c = be(p + 1, width);
    payload = p + 1 + width;
    return c;
  }

  Result<std::uint64_t> ref(std::size_t at) const {
    if (!fits(at, refSize_)) return fail("truncated object reference");
    return be(at, refSize_);
  }

  // Counts `bytes` of memory against the budget; false once it is spent.
  bool charge(std::uint64_t bytes) {
    if (bytes > budget_) {
      budget_ = 0;
      return false;
    }
    budget_ -= bytes;
    return true;
  }
  static Error overBudget() { return fail("too many values for the size of the file (they expand beyond its bound)"); }

  Result<Value> readObject(std::uint64_t ref, std::size_t depth) {
    if (!charge(sizeof(Value))) return overBudget();
    auto offset = objectOffset(ref);
    if (!offset) return Error{offset.error()};
    const std::size_t at = *offset;
    const std::uint8_t marker = b_[at];
    const std::uint8_t low = marker & 0x0F;
    switch (marker & 0xF0) {
      case 0x00:
        if (marker == kNull) return Value();
        if (marker == kFalse) return Value(false);
        if (marker == kTrue) return Value(true);
        return fail("unsupported marker");
      case kInteger: return readInteger(at + 1, low);
      case kReal: {
        if (low == 2 && fits(at + 1, 4)) {
          return Value(std::bit_cast<float>(static_cast<std::uint32_t>(be(at + 1, 4))));
        }
        if (low == 3 && fits(at + 1, 8)) return Value(std::bit_cast<double>(be(at + 1, 8)));
        return fail("bad or truncated real");
      }
      case 0x30:
        if (marker == kDate && fits(at + 1, 8)) {
          return Value(Date{std::bit_cast<double>(be(at + 1, 8))});
        }
        return fail("bad or truncated date");
      case kData: {
        std::size_t p;
        auto n = count(at, p);
        if (!n) return Error{n.error()};
        if (!fits(p, *n)) return fail("truncated data");
        if (!charge(*n)) return overBudget();
        return Value(Data(b_.begin() + p, b_.begin() + p + *n));
      }
      case kAsciiString: {
        std::size_t p;
        auto n = count(at, p);
        if (!n) return Error{n.error()};
        if (!fits(p, *n)) return fail("truncated string");
        if (!charge(*n)) return overBudget();
        std::string s(reinterpret_cast<const char*>(b_.data() + p), *n);
        if (!unicode::isAscii(s)) return fail("ASCII string holds non-ASCII bytes");
        return Value(std::move(s));
      }
      case kUtf16String: {
        std::size_t p;
        auto n = count(at, p);
        if (!n) return Error{n.error()};
        if (*n > objectsEnd_ / 2 || !fits(p, *n * 2)) return fail("truncated string");
        // Up to three UTF-8 bytes per unit, and the units themselves while converting.
        if (!charge(*n * 5)) return overBudget();
        std::u16string units(*n, u'\0');
        for (std::size_t i = 0; i < *n; ++i) units[i] = static_cast<char16_t>(be(p + 2 * i, 2));
        auto s = unicode::utf16ToUtf8(units);
        if (!s) return fail("UTF-16 string holds an unpaired surrogate");
        return Value(std::move(*s));
      }
      case kArray: return readArray(at, depth);
      case kDict: return readDict(at, depth);
      case kUid: return fail("UID values (keyed archives) are not supported");
      case kSet: return fail("sets are not supported");
      default: return fail("unknown marker");
    }
  }

  Result<Value> readInteger(std::size_t p, std::uint8_t low) const {
    if (low > 4) return fail("integer wider than 16 bytes");
    std::size_t width = std::size_t{1} << low;
    if (!fits(p, width)) return fail("truncated integer");
    if (width < 8) return Value(be(p, width));
    if (width == 8) return Value(static_cast<std::int64_t>(be(p, 8)));
    // 16 bytes: a signed 128-bit integer; we hold [INT64_MIN, UINT64_MAX].
    std::uint64_t high = be(p, 8), lowWord = be(p + 8, 8);
    if (high == 0) return Value(lowWord);
    if (high == std::numeric_limits<std::uint64_t>::max() && (lowWord >> 63) == 1) {
      return Value(static_cast<std::int64_t>(lowWord));
    }
    return fail("integer outside 64 bits");
  }

  Result<Value> readArray(std::size_t at, std::size_t depth) {
    if (depth >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    std::size_t p;
    auto n = count(at, p);
    if (!n) return Error{n.error()};
    if (*n > objectsEnd_ / refSize_ || !fits(p, *n * refSize_)) return fail("truncated array");
    Array array;
    array.reserve(*n);
    for (std::uint64_t i = 0; i < *n; ++i) {
      auto value = readObject(be(p + i * refSize_, refSize_), depth + 1);
      if (!value) return value;
      array.push_back(std::move(*value));
    }
    return Value(std::move(array));
  }

  Result<Value> readDict(std::size_t at, std::size_t depth) {
    if (depth >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
    std::size_t p;
    auto n = count(at, p);
    if (!n) return Error{n.error()};
    if (*n > objectsEnd_ / (2 * refSize_) || !fits(p, *n * 2 * refSize_)) {
      return fail("truncated dictionary");
    }
    DictionaryBuilder builder;
    const std::size_t values = p + *n * refSize_;
    for (std::uint64_t i = 0; i < *n; ++i) {
      auto key = readObject(be(p + i * refSize_, refSize_), depth + 1);
      if (!key) return key;
      if (!key->isString()) return fail("dictionary key is not a string");
      auto value = readObject(be(values + i * refSize_, refSize_), depth + 1);
      if (!value) return value;
      builder.add(*key->asString(), std::move(*value));
    }
    return Value(std::move(builder).build());
  }

  std::span<const std::uint8_t> b_;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  std::uint64_t numObjects_ = 0;
  std::size_t tableOffset_ = 0;
  std::size_t objectsEnd_ = 0;
  std::uint64_t budget_ = 0;
};

}  // namespace

Result<Value> readBinary(std::span<const std::uint8_t> bytes) { return BinaryReader(bytes).read(); }

}  // namespace plist
