#pragma once
// What both emoji editors do alike: the keys of their assignment data, the time a single
// click waits for a second one, a step run on the next turn of the editor's loop while the
// editor lives, and the close of the assignment popup after a double click (only the
// assignment popup closes that way; other hosts stay).

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane::emojisteps {

inline constexpr const char* kEmojiData = "emojidata";
inline constexpr const char* kEmojiDataName = "emojidataname";
inline constexpr runloop::Duration kSingleClickWait = std::chrono::milliseconds(300);

template <class Editor>
void later(runloop::RunLoop& loop, Editor* editor, std::function<void(Editor&)> step) {
  QPointer<Editor> self(editor);
  loop.perform([self, step = std::move(step)] {
    if (self) step(*self);
  });
}

// The host's settingsUpdated on the next turn of `loop`, and with `close` the popup's close
// after it.
template <class Editor>
void reportLater(runloop::RunLoop& loop, Editor* editor, bool close) {
  later<Editor>(loop, editor, [](Editor& self) {
    if (self.delegate()) self.delegate()->settingsUpdated();
  });
  if (!close || !dynamic_cast<assignment::AssignmentPopupViewController*>(editor->delegate())) return;
  later<Editor>(loop, editor, [](Editor& self) {
    if (auto* popup = dynamic_cast<assignment::AssignmentPopupViewController*>(self.delegate()))
      popup->view()->dismissPopupView();
  });
}

}  // namespace prefpane::emojisteps
