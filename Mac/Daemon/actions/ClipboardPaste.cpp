#include "Mac/Daemon/actions/ClipboardPaste.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ChordPosting.h"

namespace {

constexpr const char* kTag = "QBEmojiDaemonAction";
constexpr std::int32_t kPasteChord = 803;

}  // namespace

ClipboardPaste& ClipboardPaste::shared() {
  static ClipboardPaste paste;
  return paste;
}

bool ClipboardPaste::pendingFor(const std::shared_ptr<desktop::Clipboard>& clipboard, runloop::RunLoop* loop) const {
  return pending_ && pending_->clipboard == clipboard && pending_->loop == loop && pending_->timer &&
         pending_->timer->active();
}

bool ClipboardPaste::paste(const std::string& text, const std::shared_ptr<desktop::Clipboard>& clipboard,
                           runloop::RunLoop* loop) {
  if (text.empty() || !clipboard) return false;
  // While an earlier paste's text is on the clipboard, the user's content is already kept.
  const bool overlapping = pendingFor(clipboard, loop);
  desktop::Clipboard::Contents kept;
  if (!overlapping) kept = clipboard->save();
  if (!clipboard->setText(text)) {
    // Ctrl+V would paste whatever the clipboard holds instead.
    recordNoOp(kTag, "PasteText");
    return false;
  }
  if (overlapping) {
    pending_->timer->cancel();
  } else {
    pending_ = std::make_shared<Pending>();
    pending_->clipboard = clipboard;
    pending_->loop = loop;
    pending_->kept = std::move(kept);
  }
  postChordForId(kPasteChord);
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
  due->clipboard->restore(due->kept);
}
