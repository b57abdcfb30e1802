#include "CrossPlatform/vurov/Source/PellarReassembler.h"

#include "CrossPlatform/vurov/Source/PellarPacketFormat.h"

namespace vurov {

PellarReassembler::PellarReassembler(unsigned headerSize) : headerSize_(headerSize) {}

PellarReassembler::Result PellarReassembler::take(std::span<const Byte> packet) {
  using Kind = Result::Kind;
  if (packet.size() < static_cast<size_t>(headerSize_) + 1) {
    reset();
    return Result{Kind::PassThrough, std::vector<Byte>(packet.begin(), packet.end())};
  }
  const Byte control = packet[headerSize_];
  const unsigned sequence = pellar::sequence_of(control);
  std::vector<Byte> finished;
  {
    std::lock_guard lock(mutex_);
    if (sequence == 0) {
      expected_ = 0;
      pending_.assign(packet.begin(), packet.begin() + headerSize_);
    }
    if (sequence != expected_) return Result{Kind::Ignored, {}};
    pending_.insert(pending_.end(), packet.begin() + headerSize_ + 1, packet.end());
    if (pellar::more_of(control)) {
      expected_ = (sequence + 1) & pellar::kSequenceMask;
      return Result{Kind::Pending, {}};
    }
    expected_ = 0;
    finished.swap(pending_);
  }
  if (finished.empty()) return Result{Kind::Ignored, {}};
  return Result{Kind::Message, std::move(finished)};
}

void PellarReassembler::reset() {
  std::lock_guard lock(mutex_);
  pending_.clear();
  expected_ = 0;
}

unsigned PellarReassembler::expectedSequence() const {
  std::lock_guard lock(mutex_);
  return expected_;
}

bool PellarReassembler::assembling() const {
  std::lock_guard lock(mutex_);
  return !pending_.empty();
}

}  // namespace vurov
