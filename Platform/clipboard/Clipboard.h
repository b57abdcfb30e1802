#pragma once
// The desktop's clipboard (the CLIPBOARD selection on X11): a change counter that ticks
// whenever its content changes hands, the types its owner offers and their data, content
// of this agent's own (pasted text, a put-back copy) and types offered with their data
// given only when an application asks for it.
//
// Types are the clipboard's own names (X11 targets such as "UTF8_STRING" or MIME types).
// Implementations: X11Clipboard (the agent) and MemoryClipboard (tests).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace clipboard {

// Each type of the clipboard's content with a copy of its data.
using Contents = std::vector<std::pair<std::string, std::string>>;

// Answers one application's request for an offered type: called once, from any thread;
// nullopt refuses the request.
using Reply = std::function<void(std::optional<std::string> data)>;

// Types whose data is made only when an application asks. The provider runs on the
// clipboard's own thread (X11Clipboard) or the caller's (MemoryClipboard): it must not
// block, and hands its work to its own loop, replying when the data is there.
struct Offer {
  std::vector<std::string> types;
  std::function<void(const std::string& type, Reply reply)> provide;
};

// A copy of the clipboard to put back: the data of another owner's types, or this
// agent's own offer (never the offer's data, which is made only on request).
struct Saved {
  Contents contents;
  std::shared_ptr<const Offer> offer;
  bool empty() const { return contents.empty() && !offer; }
};

class Clipboard {
 public:
  // The type under which setText()'s text is always offered.
  static constexpr const char* kPastedTextType = "text/plain;charset=utf-8";

  virtual ~Clipboard() = default;

  // Ticks each time the clipboard gets a new owner or new content, this agent's own
  // included; the count after one of this agent's own changes is final when it returns.
  virtual std::uint64_t changeCount() = 0;
  // The types the clipboard's owner offers (without those that describe the selection,
  // such as TARGETS); empty when nothing owns it or the owner does not answer.
  virtual std::vector<std::string> types() = 0;
  // The data of one type; nullopt when the owner refuses it or does not answer.
  virtual std::optional<std::string> read(const std::string& type) = 0;

  // Puts the offer on the clipboard; false when the clipboard cannot be reached (logged).
  virtual bool offer(std::shared_ptr<const Offer> offer) = 0;
  // True while the clipboard holds this agent's offer.
  virtual bool offering() = 0;
  // Empties the clipboard when this agent owns it; another owner's content stays.
  virtual void clear() = 0;

  // A copy of every type the clipboard holds; empty when it holds nothing or its owner
  // does not answer.
  virtual Saved save() = 0;
  // False when the desktop's clipboard cannot be reached (logged).
  virtual bool setText(const std::string& utf8) = 0;
  // Puts a copy back; an empty copy leaves the clipboard as it is.
  virtual void restore(const Saved& saved) = 0;
};

}  // namespace clipboard
