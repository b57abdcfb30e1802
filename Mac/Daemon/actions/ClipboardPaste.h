#pragma once
// Types text by pasting it: the clipboard's content is kept, the text put on the
// clipboard, Ctrl+V posted, and the kept content put back half a second later on the main
// loop, so the user's clipboard survives the paste.
//
// Pastes that overlap (a second one before the first put the content back) keep what
// the user had before the first of them: while the clipboard still holds the earlier
// paste's text, a later paste keeps no copy of it, moves the putting back to half a
// second after itself, and the user's content is put back once. Something the user
// copied in between is what the later paste keeps and puts back; something copied after
// the last paste, before the putting back, stays on the clipboard.
//
// The agent keeps one paste state, in the actions' context.

#include <chrono>
#include <memory>
#include <string>

#include "Platform/clipboard/Clipboard.h"
#include "Platform/runloop/RunLoop.h"

class ActionInjector;
class LinuxChords;

class ClipboardPaste {
 public:
  static constexpr std::chrono::milliseconds kRestoreDelay{500};

  // Pastes `text` through `clipboard`, the paste chord of `chords` (Ctrl+V) posted through
  // `injector`, putting the
  // user's content back on `loop` (see above); without a loop the content is not put back, which is logged. False when
  // there is nothing to type, or when the clipboard cannot take the text (a recorded
  // no-op: no Ctrl+V is posted).
  bool paste(ActionInjector& injector, const LinuxChords& chords, const std::string& text,
             const std::shared_ptr<clipboard::Clipboard>& clipboard, runloop::RunLoop* loop);

 private:
  // The user's content while a putting back is due, and the timer that does it.
  struct Pending {
    std::shared_ptr<clipboard::Clipboard> clipboard;
    runloop::RunLoop* loop = nullptr;
    clipboard::Saved kept;
    // The text the clipboard holds since the latest paste.
    std::string text;
    runloop::SourceRef timer;
  };
  bool pendingFor(const std::shared_ptr<clipboard::Clipboard>& clipboard, runloop::RunLoop* loop) const;
  void restore();

  std::shared_ptr<Pending> pending_;
};
