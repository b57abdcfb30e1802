#pragma once
// KeyPositions: where each key of a dictionary stands among its entries, so that finding a
// key takes constant time while the entries stay in their own order.
//
// An open-addressing table (linear probing, at most half full) of positions. It holds no
// keys: a slot keeps 32 bits of its key's hash beside the position, the hash picks the
// slot a probe starts at, and the owner of the entries tells through `matches(position)`
// whether the entry at a position holds the key looked for; it is asked only for slots
// whose hash bits agree. Growing needs no key either: the bits a slot keeps place it in
// the larger table.
//
// Keys of the same hash stay in the order of their positions along their probe sequence
// (appends go behind, a removal moves the later ones back without passing one another,
// growing re-inserts by position), so a key held twice is found at its first position.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace plist {

class KeyPositions {
 public:
  // The hash of a key, as find(), append() and erase() take it.
  static std::uint32_t hash(std::string_view key);

  KeyPositions() = default;

  std::size_t size() const { return count_; }

  // The position of the key with `hash` that `matches` accepts, if any.
  template <class Matches>
  std::optional<std::size_t> find(std::uint32_t hash, Matches&& matches) const {
    if (slots_.empty()) return std::nullopt;
    for (std::size_t i = hash & mask(); slots_[i] != 0; i = (i + 1) & mask()) {
      if (tagOf(slots_[i]) != hash) continue;
      const std::size_t position = positionOf(slots_[i]);
      if (matches(position)) return position;
    }
    return std::nullopt;
  }

  // Makes room for one more position, so that append() cannot fail.
  void reserveOneMore();
  // The entry appended at position size() holds a key with `hash` (after reserveOneMore).
  void append(std::uint32_t hash);
  // The entry at `position`, whose key has `hash`, is gone: the entries behind it moved one
  // place forward.
  void erase(std::uint32_t hash, std::size_t position);

 private:
  // A slot: 0 when free, else the key's hash in the high half and position + 1 in the low.
  using Slot = std::uint64_t;
  static std::uint32_t tagOf(Slot slot) { return static_cast<std::uint32_t>(slot >> 32); }
  static std::size_t positionOf(Slot slot) { return static_cast<std::size_t>(slot & 0xffffffffu) - 1; }
  static Slot slotOf(std::uint32_t hash, std::size_t position) {
    return (Slot(hash) << 32) | Slot(position + 1);
  }
  std::size_t mask() const { return slots_.size() - 1; }
  // Places a slot at the first free place of its probe sequence.
  void place(Slot slot);

  std::vector<Slot> slots_;  // a power of two in size, or empty
  std::size_t count_ = 0;
};

}  // namespace plist
