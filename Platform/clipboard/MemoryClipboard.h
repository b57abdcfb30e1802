#pragma once
// The clipboard in memory, for tests: what the agent put on it, another application's
// copy (copy()) and a scripted pasting application (paste()), which asks an offered type
// for its data as a real one would and gets the answer whenever the provider replies.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/clipboard/Clipboard.h"

namespace clipboard {

class MemoryClipboard : public Clipboard {
 public:
  std::uint64_t changeCount() override;
  std::vector<std::string> types() override;
  std::optional<std::string> read(const std::string& type) override;
  bool offer(std::shared_ptr<const Offer> offer) override;
  bool offering() override;
  void clear() override;
  Saved save() override;
  bool setText(const std::string& utf8) override;
  void restore(const Saved& saved) override;

  // Another application copies `contents`.
  void copy(Contents contents);
  // An application pastes `type`: the answer reaches `done` (nullopt: refused), at once
  // for plain content, when the provider replies for an offered type.
  void paste(const std::string& type, Reply done);

  // The clipboard's plain content (empty while an offer stands).
  Contents contents;
  // Every text setText() put on it.
  std::vector<std::string> texts;
  // Plays a desktop without a clipboard.
  bool unreachable = false;

 private:
  std::mutex mutex_;
  std::uint64_t changes_ = 0;
  std::shared_ptr<const Offer> offer_;
};

}  // namespace clipboard
