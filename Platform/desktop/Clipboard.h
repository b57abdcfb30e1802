#pragma once
// The desktop's clipboard, for typing text by pasting it: a copy of what it holds, new
// text, and the copy put back.
//
// Implementations: X11Clipboard (the agent) and RecordingClipboard (tests).

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

class Clipboard {
 public:
  // Each type of the clipboard's content (a MIME type) with a copy of its data.
  using Contents = std::vector<std::pair<std::string, std::string>>;

  // The type under which setText()'s text is always offered.
  static constexpr const char* kPastedTextType = "text/plain;charset=utf-8";

  virtual ~Clipboard() = default;
  // A copy of every type the clipboard holds; empty when it holds nothing or its owner
  // does not answer.
  virtual Contents save() = 0;
  // False when the desktop's clipboard cannot be reached (logged).
  virtual bool setText(const std::string& utf8) = 0;
  // Puts a copy on the clipboard; an empty copy leaves the clipboard as it is.
  virtual void restore(const Contents& contents) = 0;
};

class RecordingClipboard : public Clipboard {
 public:
  Contents save() override { return contents; }
  bool setText(const std::string& utf8) override {
    if (unreachable) return false;
    contents = {{kPastedTextType, utf8}};
    texts.push_back(utf8);
    return true;
  }
  void restore(const Contents& saved) override {
    if (!saved.empty()) contents = saved;
  }
  Contents contents;
  std::vector<std::string> texts;
  // Plays a desktop without a clipboard.
  bool unreachable = false;
};

}  // namespace desktop
