/*
 * Implements the property-list value and its ordered dictionary: access, conversion, comparison
 * and a printable form. A dictionary keeps its entries in a vector in insertion order; from
 * kIndexedFrom entries on, positions_ can hold an index that must match the vector position by
 * position, so insertions and removals have to update both. Look-ups go through positionOf(),
 * which works with or without the index. A value holds one alternative of v_: the "as" accessors
 * go by the stored type, while readBool() and readInteger() convert. Equality comes in two forms,
 * operator== by stored type and isEqual() by numeric worth.
 */
#include "Platform/plist/Value.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "Platform/plist/KeyPositions.h"

namespace plist {

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Dictionary: return "dictionary";
    case Kind::Array: return "array";
    case Kind::String: return "string";
    case Kind::Integer: return "integer";
    case Kind::Real: return "real";
    case Kind::Boolean: return "boolean";
    case Kind::Data: return "data";
    case Kind::Date: return "date";
  }
  return "unknown";
}

// ---- Dictionary ------------------------------------------------------------------------

Dictionary::Dictionary() = default;
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;
Dictionary::~Dictionary() = default;

// The index is copied as it is: it holds positions and hashes, no addresses, so it fits the copied
// entries too.
Dictionary::Dictionary(const Dictionary& other)
    : entries_(other.entries_),
      positions_(other.positions_ ? std::make_unique<KeyPositions>(*other.positions_) : nullptr) {}

Dictionary& Dictionary::operator=(const Dictionary& other) {
  if (this != &other) {
    // Copies first, so that a failed allocation leaves this dictionary unchanged; the move that
    // follows is noexcept.
    Dictionary copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
  entries_.reserve(entries.size());
  // set() lets a repeated key keep its first place and take its last value: a=1, b=2, a=3 gives
  // a=3, b=2.
  for (const Entry& e : entries) set(e.key, e.value);
}

std::size_t Dictionary::size() const { return entries_.size(); }
bool Dictionary::empty() const { return entries_.empty(); }
bool Dictionary::contains(std::string_view key) const { return positionOf(key).has_value(); }

std::optional<std::size_t> Dictionary::positionOf(std::string_view key) const {
  // Both ways give the first position of a key held twice, so passing kIndexedFrom does not change
  // the answer.
  if (positions_)
    return positions_->find(KeyPositions::hash(key),
                            [&](std::size_t position) { return entries_[position].key == key; });
  for (std::size_t position = 0; position < entries_.size(); ++position)
    if (entries_[position].key == key) return position;
  return std::nullopt;
}

Dictionary::const_iterator Dictionary::find(std::string_view key) const {
  const auto position = positionOf(key);
  return position ? entries_.begin() + static_cast<std::ptrdiff_t>(*position) : entries_.end();
}

Dictionary::iterator Dictionary::find(std::string_view key) {
  const auto position = positionOf(key);
  return position ? entries_.begin() + static_cast<std::ptrdiff_t>(*position) : entries_.end();
}

// The pointer goes into the entries_ vector, so an insertion or removal may leave it dangling.
const Value* Dictionary::get(std::string_view key) const {
  const auto position = positionOf(key);
  return position ? &entries_[*position].value : nullptr;
}

Value* Dictionary::get(std::string_view key) {
  const auto position = positionOf(key);
  return position ? &entries_[*position].value : nullptr;
}

void Dictionary::indexAll() {
  if (entries_.size() < kIndexedFrom) {
    positions_.reset();
    return;
  }
  // Built aside and installed last, so an exception leaves positions_ as it was.
  auto positions = std::make_unique<KeyPositions>();
  for (const Entry& e : entries_) {
    positions->reserveOneMore();
    positions->append(KeyPositions::hash(e.key));
  }
  positions_ = std::move(positions);
}

// The index makes its room first, so that a failure leaves the entries and the index as
// they were.
Entry& Dictionary::append(std::string key, Value value) {
  // Taken now, because the key is moved from below.
  const std::uint32_t hash = KeyPositions::hash(key);
  if (positions_) positions_->reserveOneMore();
  entries_.push_back(Entry{std::move(key), std::move(value)});
  if (positions_) {
    positions_->append(hash);
  } else if (entries_.size() >= kIndexedFrom) {
    // An index made here needs the new entry in place, so a failure has to take that entry out
    // again.
    try {
      indexAll();
    } catch (...) {
      entries_.pop_back();
      throw;
    }
  }
  return entries_.back();
}

Value& Dictionary::operator[](std::string_view key) {
  if (Value* v = get(key)) return *v;
  // A missing key is added with a Null value, so even a mere read through this operator can grow
  // the dictionary.
  return append(std::string(key), Value()).value;
}

void Dictionary::set(std::string_view key, Value value) {
  if (Value* v = get(key)) {
    *v = std::move(value);
  } else {
    append(std::string(key), std::move(value));
  }
}

bool Dictionary::remove(std::string_view key) {
  const auto position = positionOf(key);
  if (!position) return false;
  // The index goes first, while key is still usable: it may be a view of the entry's own key,
  // which the next line destroys.
  if (positions_) positions_->erase(KeyPositions::hash(key), *position);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*position));
  if (entries_.size() < kIndexedFrom) positions_.reset();
  return true;
}

// Moves kept entries forward in one pass and rebuilds the index once: from a, b, c, d without b, c
// and d each move one place up and one entry is cut off the end. The predicate must not touch this
// dictionary, whose entries may be moved from while it runs.
std::size_t Dictionary::removeIf(const std::function<bool(const Entry&)>& removed) {
  auto kept = entries_.begin();
  auto entry = entries_.begin();
  try {
    for (; entry != entries_.end(); ++entry) {
      // If removed() throws, entry still points at the one being judged, which therefore stays
      // with all behind it.
      if (removed(*entry)) continue;
      if (kept != entry) *kept = std::move(*entry);
      ++kept;
    }
  } catch (...) {
    // What was judged so far is removed: the entries and the index stay one.
    entries_.erase(kept, entry);
    positions_.reset();
    indexAll();
    throw;
  }
  const auto count = static_cast<std::size_t>(entries_.end() - kept);
  if (count == 0) return 0;
  entries_.erase(kept, entries_.end());
  positions_.reset();  // without an index a look-up searches the entries: never wrong
  indexAll();
  return count;
}

void Dictionary::clear() {
  entries_.clear();
  positions_.reset();
}

// A key that is missing and a value of another type both give the fallback.
std::string Dictionary::getString(std::string_view key, std::string_view fallback) const {
  const Value* v = get(key);
  return v ? v->stringOr(fallback) : std::string(fallback);
}

std::int64_t Dictionary::getInteger(std::string_view key, std::int64_t fallback) const {
  const Value* v = get(key);
  return v ? v->integerOr(fallback) : fallback;
}

double Dictionary::getReal(std::string_view key, double fallback) const {
  const Value* v = get(key);
  return v ? v->realOr(fallback) : fallback;
}

bool Dictionary::getBool(std::string_view key, bool fallback) const {
  const Value* v = get(key);
  return v ? v->boolOr(fallback) : fallback;
}

const Dictionary* Dictionary::getDict(std::string_view key) const {
  const Value* v = get(key);
  return v ? v->asDict() : nullptr;
}

const Array* Dictionary::getArray(std::string_view key) const {
  const Value* v = get(key);
  return v ? v->asArray() : nullptr;
}

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.push_back(e.key);
  return out;
}

// Code that goes through these may change values but must leave keys alone: an index keeps the
// hash of the old key and would no longer find a renamed one.
Dictionary::iterator Dictionary::begin() { return entries_.begin(); }
Dictionary::iterator Dictionary::end() { return entries_.end(); }
Dictionary::const_iterator Dictionary::begin() const { return entries_.begin(); }
Dictionary::const_iterator Dictionary::end() const { return entries_.end(); }

// The caller must know that the key is not there yet: append() does not look, and a second entry
// of one key would stay hidden behind the first in look-ups.
void Dictionary::appendUnchecked(std::string key, Value value) { append(std::move(key), std::move(value)); }

void Dictionary::reserve(std::size_t n) { entries_.reserve(n); }

namespace {

// Whether two dictionaries hold the same keys with values alike by `same`, whatever their
// order.
template <class Same>
bool sameEntries(const Dictionary& one, const Dictionary& other, Same same) {
  // With equal sizes and keys held once each, finding every key of one in other leaves no room for
  // an extra key there.
  if (one.size() != other.size()) return false;
  for (const Entry& e : one) {
    const Value* theirs = other.get(e.key);
    if (!theirs || !same(e.value, *theirs)) return false;
  }
  return true;
}

}  // namespace

bool Dictionary::operator==(const Dictionary& other) const {
  return sameEntries(*this, other, [](const Value& a, const Value& b) { return a == b; });
}

bool Dictionary::isEqual(const Dictionary& other) const {
  return sameEntries(*this, other, [](const Value& a, const Value& b) { return a.isEqual(b); });
}

// ---- Value -----------------------------------------------------------------------------

Value Value::dict(std::initializer_list<Entry> entries) { return Value(Dictionary(entries)); }

Value Value::array(std::initializer_list<Value> values) { return Value(Array(values)); }

void Value::setUnsigned(std::uint64_t n) {
  // Numbers that fit int64 are stored as int64, so that the uint64 alternative is left for those
  // above INT64_MAX. Comparisons and readInteger() rely on it: 5 given as unsigned equals 5 given
  // as signed.
  if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    v_ = static_cast<std::int64_t>(n);
  } else {
    v_ = n;
  }
}

std::optional<Date> Value::asDate() const {
  if (const Date* d = std::get_if<Date>(&v_)) return *d;
  return std::nullopt;
}

std::optional<bool> Value::asBool() const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

std::optional<std::int64_t> Value::asInt64() const {
  // A number held as uint64 is too large for the result and gives nullopt, as do reals and
  // booleans.
  if (const std::int64_t* i = std::get_if<std::int64_t>(&v_)) return *i;
  return std::nullopt;
}

std::optional<std::uint64_t> Value::asUInt64() const {
  if (const std::uint64_t* u = std::get_if<std::uint64_t>(&v_)) return *u;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&v_)) {
    if (*i >= 0) return static_cast<std::uint64_t>(*i);
  }
  return std::nullopt;
}

std::optional<double> Value::asReal() const {
  if (const double* d = std::get_if<double>(&v_)) return *d;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (const std::uint64_t* u = std::get_if<std::uint64_t>(&v_)) return static_cast<double>(*u);
  return std::nullopt;
}

std::string Value::stringOr(std::string_view fallback) const {
  if (const std::string* s = asString()) return *s;
  return std::string(fallback);
}

std::int64_t Value::integerOr(std::int64_t fallback) const { return asInt64().value_or(fallback); }

double Value::realOr(double fallback) const { return asReal().value_or(fallback); }

bool Value::boolOr(bool fallback) const { return asBool().value_or(fallback); }

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// Casting NaN or a number out of range is undefined, so these cases are settled before the cast;
// -2.9 gives -2.
std::int64_t saturatingTruncate(double d) {
  if (std::isnan(d)) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  if (d >= 9223372036854775808.0) return kInt64Max;
  if (d < -9223372036854775808.0) return kInt64Min;
  return static_cast<std::int64_t>(d);
}

// Looks at the first character after white space, one sign and leading zeros: "-0012" gives true
// at the 1, "0.5" false at the point, "yes" true at the y.
bool stringBoolValue(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size()) return false;
  char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Reads leading digits and ignores the rest, unlike integertext::parse(): "12abc" gives 12 and
// "abc" gives 0.
std::int64_t stringIntegerValue(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  // Accumulate as a negative number so INT64_MIN is reachable.
  std::int64_t acc = 0;
  bool overflow = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    int digit = s[i] - '0';
    // Tests acc * 10 - digit against INT64_MIN without computing it. With acc at
    // -922337203685477580, digit 8 passes and gives exactly INT64_MIN; digit 9 makes the bound
    // -922337203685477579 and counts as overflow.
    if (acc < (kInt64Min + digit) / 10) {
      overflow = true;
      continue;
    }
    acc = acc * 10 - digit;
  }
  if (overflow) return negative ? kInt64Min : kInt64Max;
  if (negative) return acc;
  // Without a minus sign this is 2^63, one above INT64_MAX, and negating it would overflow.
  if (acc == kInt64Min) return kInt64Max;
  return -acc;
}

}  // namespace

std::optional<bool> Value::readBool() const {
  switch (kind()) {
    case Kind::Boolean: return std::get<bool>(v_);
    case Kind::Integer:
      return isUnsignedInteger() ? true : std::get<std::int64_t>(v_) != 0;
    case Kind::Real: return std::get<double>(v_) != 0.0;
    case Kind::String: return stringBoolValue(std::get<std::string>(v_));
    default: return std::nullopt;
  }
}

std::optional<std::int64_t> Value::readInteger() const {
  switch (kind()) {
    case Kind::Boolean: return std::get<bool>(v_) ? 1 : 0;
    case Kind::Integer:
      return isUnsignedInteger() ? kInt64Max : std::get<std::int64_t>(v_);
    case Kind::Real: return saturatingTruncate(std::get<double>(v_));
    case Kind::String: return stringIntegerValue(std::get<std::string>(v_));
    default: return std::nullopt;
  }
}

const Value* Value::get(std::string_view key) const {
  const Dictionary* d = asDict();
  return d ? d->get(key) : nullptr;
}

Value* Value::get(std::string_view key) {
  Dictionary* d = asDict();
  return d ? d->get(key) : nullptr;
}

Value& Value::operator[](std::string_view key) {
  // A Null value turns into a dictionary on first use; other kinds throw and keep their value.
  if (isNull()) v_ = Dictionary();
  Dictionary* d = asDict();
  if (!d) throw std::logic_error(std::string("plist::Value: operator[] on a ") + kindName(kind()));
  return (*d)[key];
}

void Value::set(std::string_view key, Value value) {
  if (isNull()) v_ = Dictionary();
  Dictionary* d = asDict();
  if (!d) throw std::logic_error(std::string("plist::Value: set() on a ") + kindName(kind()));
  d->set(key, std::move(value));
}

// Leaves a Null value Null, unlike set(); false covers both a missing key and a value that is no
// dictionary.
bool Value::remove(std::string_view key) {
  Dictionary* d = asDict();
  return d && d->remove(key);
}

const Value* Value::at(std::size_t index) const {
  const Array* a = asArray();
  if (!a || index >= a->size()) return nullptr;
  return &(*a)[index];
}

void Value::push_back(Value value) {
  if (isNull()) v_ = Array();
  Array* a = asArray();
  if (!a) throw std::logic_error(std::string("plist::Value: push_back() on a ") + kindName(kind()));
  a->push_back(std::move(value));
}

std::size_t Value::size() const {
  if (const Dictionary* d = asDict()) return d->size();
  if (const Array* a = asArray()) return a->size();
  return 0;
}

namespace {

bool realsStrictlyEqual(double a, double b) {
  // NaN equals NaN here, so that a value equals its own copy under operator==.
  if (std::isnan(a) && std::isnan(b)) return true;
  return a == b;
}

// Compares an int64 with a double exactly (no rounding of the integer).
bool integerEqualsReal(std::int64_t i, double d) {
  // The real is turned into an integer, never the reverse: 9007199254740993 as a double would
  // round to 9007199254740992.0 and seem equal to it. The range test must come before the cast,
  // which is undefined outside int64.
  if (std::isnan(d) || std::isinf(d)) return false;
  if (d != std::trunc(d)) return false;
  if (d >= 9223372036854775808.0 || d < -9223372036854775808.0) return false;
  return static_cast<std::int64_t>(d) == i;
}

bool unsignedEqualsReal(std::uint64_t u, double d) {
  if (std::isnan(d) || std::isinf(d)) return false;
  if (d != std::trunc(d)) return false;
  if (d < 0 || d >= 18446744073709551616.0) return false;
  return static_cast<std::uint64_t>(d) == u;
}

}  // namespace

bool numbersEqual(const Value& a, const Value& b) {
  if (!a.isNumber() || !b.isNumber()) return false;
  if (a.isReal() || b.isReal()) {
    const Value& real = a.isReal() ? a : b;
    const Value& other = a.isReal() ? b : a;
    double d = *real.asReal();
    // NaN is unequal to itself here, and so under isEqual(), while operator== takes two NaN as
    // equal.
    if (other.isReal()) return d == *other.asReal();
    if (other.isBool()) return d == (*other.asBool() ? 1.0 : 0.0);
    if (other.isUnsignedInteger()) return unsignedEqualsReal(*other.asUInt64(), d);
    return integerEqualsReal(*other.asInt64(), d);
  }
  // Integers and booleans only.
  if (a.isUnsignedInteger() || b.isUnsignedInteger()) {
    // A number held as uint64 lies above every int64 and boolean, so a mixed pair is unequal
    // without a look at the numbers.
    return a.isUnsignedInteger() && b.isUnsignedInteger() && *a.asUInt64() == *b.asUInt64();
  }
  auto asInt = [](const Value& v) -> std::int64_t {
    if (v.isBool()) return *v.asBool() ? 1 : 0;
    return *v.asInt64();
  };
  return asInt(a) == asInt(b);
}

bool Value::operator==(const Value& other) const {
  // Integer 1, real 1.0 and true are three alternatives and thus differ here, though isEqual()
  // takes them as equal.
  if (v_.index() != other.v_.index()) return false;
  // These numbers are places in the list of alternatives of v_: 5 must stay the double, as
  // std::get would throw otherwise. Reordering the alternatives means changing them.
  switch (v_.index()) {
    case 0: return true;
    case 5: return realsStrictlyEqual(std::get<double>(v_), std::get<double>(other.v_));
    default: break;
  }
  return v_ == other.v_;
}

bool Value::isEqual(const Value& other) const {
  if (isNumber() && other.isNumber()) return numbersEqual(*this, other);
  if (kind() != other.kind()) return false;
  if (const Dictionary* d = asDict()) return d->isEqual(*other.asDict());
  if (const Array* a = asArray()) {
    const Array& b = *other.asArray();
    if (a->size() != b.size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (!(*a)[i].isEqual(b[i])) return false;
    }
    return true;
  }
  return *this == other;
}

namespace {

void describeInto(const Value& v, std::string& out, int depth) {
  // Bounds the recursion for deeply nested values; the outermost value has depth 0.
  if (depth > 64) {
    out += "...";
    return;
  }
  char buf[64];
  switch (v.kind()) {
    case Kind::Null: out += "null"; break;
    case Kind::Dictionary: {
      out += '{';
      bool first = true;
      for (const Entry& e : *v.asDict()) {
        if (!first) out += ", ";
        first = false;
        out += '"';
        out += e.key;
        out += "\": ";
        describeInto(e.value, out, depth + 1);
      }
      out += '}';
      break;
    }
    case Kind::Array: {
      out += '[';
      bool first = true;
      for (const Value& e : *v.asArray()) {
        if (!first) out += ", ";
        first = false;
        describeInto(e, out, depth + 1);
      }
      out += ']';
      break;
    }
    case Kind::String:
      out += '"';
      // Copied without escaping quotes, so the text is for people and cannot be parsed back
      // reliably.
      out += *v.asString();
      out += '"';
      break;
    case Kind::Integer:
      if (v.isUnsignedInteger()) {
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(*v.asUInt64()));
      } else {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(*v.asInt64()));
      }
      out += buf;
      break;
    case Kind::Real:
      // 17 significant digits are enough to tell any two doubles apart: 0.1 prints as
      // 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", *v.asReal());
      out += buf;
      break;
    case Kind::Boolean: out += *v.asBool() ? "true" : "false"; break;
    case Kind::Data:
      std::snprintf(buf, sizeof buf, "<%zu bytes>", v.asData()->size());
      out += buf;
      break;
    case Kind::Date:
      std::snprintf(buf, sizeof buf, "date(%.17g)", v.asDate()->secondsSinceReferenceDate);
      out += buf;
      break;
  }
}

}  // namespace

std::string Value::describe() const {
  std::string out;
  describeInto(*this, out, 0);
  return out;
}

}  // namespace plist
