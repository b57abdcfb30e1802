#include "Mac/Daemon/actions/ClipboardPaste.h"

#include <algorithm>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ChordPosting.h"

namespace {

constexpr const char* kTag = "QBEmojiDaemonAction";
constexpr std::int32_t kPasteChord = 803;

// True when the clipboard holds `text` as the pasted text's UTF-8 type.
bool holdsText(const clipboard::Contents& contents, const std::string& text) {
  return std::find(contents.begin(), contents.end(),
                   std::pair<std::string, std::string>{clipboard::Clipboard::kPastedTextType, text}) != contents.end();
}

}  // namespace

bool ClipboardPaste::pendingFor(const std::shared_ptr<clipboard::Clipboard>& clipboard, runloop::RunLoop* loop) const {
  return pending_ && pending_->clipboard == clipboard && pending_->loop == loop && pending_->timer &&
         pending_->timer->active();
}

bool ClipboardPaste::paste(ActionInjector& injector, const LinuxChords& chords, const std::string& text,
                           const std::shared_ptr<clipboard::Clipboard>& clipboard, runloop::RunLoop* loop) {
  if (text.empty() || !clipboard) return false;
  const bool earlierDue = pendingFor(clipboard, loop);
  clipboard::Saved now = clipboard->save();
  // While the earlier paste's text is on the clipboard, the user's content is already
  // kept; anything else there was copied since, and is the user's content now.
  const bool overlapping = earlierDue && holdsText(now.contents, pending_->text);
  if (!clipboard->setText(text)) {
    // The earlier putting back would cover what the user copied since.
    if (earlierDue && !overlapping) {
      pending_->timer->cancel();
      pending_.reset();
    }
    // Ctrl+V would paste whatever the clipboard holds instead.
    recordNoOp(kTag, "PasteText");
    return false;
  }
  if (earlierDue) pending_->timer->cancel();
  if (!overlapping) {
    pending_ = std::make_shared<Pending>();
    pending_->clipboard = clipboard;
    pending_->loop = loop;
    pending_->kept = std::move(now);
  }
  pending_->text = text;
  postChordForId(injector, chords, kPasteChord);
  if (!loop) {
    corv::trace(kTag, 0, "-- no main loop to put the clipboard back on");
    pending_.reset();
    return true;
  }
  pending_->timer = loop->addTimer(kRestoreDelay, [this, weak = std::weak_ptr<Pending>(pending_)] {
    if (weak.lock() == pending_) restore();
  });
  return true;
}

void ClipboardPaste::restore() {
  const std::shared_ptr<Pending> due = std::move(pending_);
  // Something copied since the paste (here or on another computer) is the user's newest
  // content: it stays, and the kept one goes.
  if (due->clipboard->read(clipboard::Clipboard::kPastedTextType) != due->text) {
    corv::trace(kTag, 1, "-- the clipboard changed after the paste: what it holds now stays");
    return;
  }
  due->clipboard->restore(due->kept);
}
