/*
 * Keeps either plain contents or an offer, never both through its methods: each change replaces
 * one with the other under the mutex and ticks the counter. Plain data is read directly, while
 * offered data comes only from the provider, which paste() asks. The public fields are not locked
 * for a test that touches them directly.
 */
#include "Platform/clipboard/MemoryClipboard.h"

#include <algorithm>

namespace clipboard {

std::uint64_t MemoryClipboard::changeCount() {
  std::lock_guard lock(mutex_);
  return changes_;
}

std::vector<std::string> MemoryClipboard::types() {
  std::lock_guard lock(mutex_);
  if (offer_) return offer_->types;
  std::vector<std::string> names;
  for (const auto& [type, data] : contents) names.push_back(type);
  return names;
}

std::optional<std::string> MemoryClipboard::read(const std::string& type) {
  std::lock_guard lock(mutex_);
  auto held = std::find_if(contents.begin(), contents.end(), [&](const auto& entry) { return entry.first == type; });
  // Offered types are listed by types() but refused here, as their data is made only for a pasting
  // application.
  if (offer_ || held == contents.end()) return std::nullopt;
  return held->second;
}

bool MemoryClipboard::offer(std::shared_ptr<const Offer> offer) {
  std::lock_guard lock(mutex_);
  // A refused offer leaves the content and the counter as they were.
  if (unreachable || !offer) return false;
  offer_ = std::move(offer);
  contents.clear();
  ++changes_;
  return true;
}

bool MemoryClipboard::offering() {
  std::lock_guard lock(mutex_);
  return offer_ != nullptr;
}

void MemoryClipboard::clear() {
  std::lock_guard lock(mutex_);
  offer_.reset();
  contents.clear();
  ++changes_;
}

Saved MemoryClipboard::save() {
  std::lock_guard lock(mutex_);
  return {offer_ ? Contents{} : contents, offer_};
}

bool MemoryClipboard::setText(const std::string& utf8) {
  std::lock_guard lock(mutex_);
  if (unreachable) return false;
  offer_.reset();
  contents = {{kPastedTextType, utf8}};
  texts.push_back(utf8);
  ++changes_;
  return true;
}

void MemoryClipboard::restore(const Saved& saved) {
  if (saved.offer) {
    // Called without the lock, because offer() takes the mutex itself and it is not recursive.
    offer(saved.offer);
    return;
  }
  if (saved.contents.empty()) return;
  copy(saved.contents);
}

void MemoryClipboard::copy(Contents copied) {
  std::lock_guard lock(mutex_);
  offer_.reset();
  contents = std::move(copied);
  ++changes_;
}

void MemoryClipboard::paste(const std::string& type, Reply done) {
  // This copy keeps the offer alive if it is replaced meanwhile, and lets the provider run
  // unlocked, so it may call the clipboard.
  std::shared_ptr<const Offer> offered;
  {
    std::lock_guard lock(mutex_);
    offered = offer_;
  }
  if (!offered) {
    done(read(type));
    return;
  }
  if (std::find(offered->types.begin(), offered->types.end(), type) == offered->types.end()) {
    done(std::nullopt);
    return;
  }
  offered->provide(type, std::move(done));
}

}  // namespace clipboard
