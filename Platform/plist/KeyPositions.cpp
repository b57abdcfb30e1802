#include "Platform/plist/KeyPositions.h"

#include <functional>
#include <stdexcept>

namespace plist {

namespace {
// The table's smallest size, and the largest number of positions a slot can hold.
constexpr std::size_t kFirstSize = 32;
constexpr std::size_t kMostPositions = 0xfffffffeu;
}  // namespace

std::uint32_t KeyPositions::hash(std::string_view key) {
  const std::uint64_t h = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void KeyPositions::place(Slot slot) {
  std::size_t i = tagOf(slot) & mask();
  while (slots_[i] != 0) i = (i + 1) & mask();
  slots_[i] = slot;
}

void KeyPositions::reserveOneMore() {
  if (count_ >= kMostPositions) throw std::length_error("plist::Dictionary: too many entries");
  if ((count_ + 1) * 2 <= slots_.size()) return;
  // Re-inserted in the order of their positions: keys of one hash keep that order.
  std::vector<std::uint32_t> tags(count_);
  for (Slot slot : slots_)
    if (slot != 0) tags[positionOf(slot)] = tagOf(slot);
  std::vector<Slot> larger(slots_.empty() ? kFirstSize : slots_.size() * 2, 0);
  slots_.swap(larger);
  for (std::size_t position = 0; position < count_; ++position) place(slotOf(tags[position], position));
}

void KeyPositions::append(std::uint32_t hash) {
  place(slotOf(hash, count_));
  ++count_;
}

void KeyPositions::erase(std::uint32_t hash, std::size_t position) {
  if (slots_.empty()) return;
  const Slot gone = slotOf(hash, position);
  std::size_t hole = hash & mask();
  while (slots_[hole] != gone) {
    if (slots_[hole] == 0) return;  // not held
    hole = (hole + 1) & mask();
  }
  // Backward shift: each later slot of the run that may stand nearer its first place moves
  // into the hole, so that no probe meets a free slot before the key it looks for.
  for (std::size_t next = (hole + 1) & mask(); slots_[next] != 0; next = (next + 1) & mask()) {
    const std::size_t home = tagOf(slots_[next]) & mask();
    const bool staysBehindHole = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (staysBehindHole) continue;
    slots_[hole] = slots_[next];
    hole = next;
  }
  slots_[hole] = 0;
  --count_;
  for (Slot& slot : slots_)
    if (slot != 0 && positionOf(slot) > position) --slot;
}

}  // namespace plist
