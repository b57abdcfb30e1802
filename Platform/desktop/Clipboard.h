#pragma once
// The desktop's clipboard, for typing text by pasting it: a copy of what it holds, new
// text, and the copy put back.
//
// Implementations: QtClipboard (the agent, through Qt) and RecordingClipboard (tests).

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

class Clipboard {
 public:
  // Each type of the clipboard's content (a MIME type) with a copy of its data.
  using Contents = std::vector<std::pair<std::string, std::string>>;

  virtual ~Clipboard() = default;
  virtual Contents save() = 0;
  virtual void setText(const std::string& utf8) = 0;
  virtual void restore(const Contents& contents) = 0;
};

class RecordingClipboard : public Clipboard {
 public:
  Contents save() override { return contents; }
  void setText(const std::string& utf8) override {
    contents = {{"text/plain;charset=utf-8", utf8}};
    texts.push_back(utf8);
  }
  void restore(const Contents& saved) override { contents = saved; }
  Contents contents;
  std::vector<std::string> texts;
};

}  // namespace desktop
