#pragma once
// The modal notice of an option editor or of its host (the horizontal-scrolling notice of
// the assignment popup). The host describes it (`notificationDialogSettingsForReason`, 0);
// the window shows it over the current page, on a later turn, with the host modal while
// it is up. When it closes the host is modal no longer and, left with a non-zero return
// code and no context, it opens the support article on horizontal scrolling (the window's
// general setting "horizontalScrollingWarningLearnMore") in the user's browser. The window
// is the host's (AssignmentOptionsControllerDelegate::window). Nothing is shown, and nothing
// runs at the close, when the host describes no notice, names no notice class, or has no
// window (none handed down, or gone by then). Main thread.

#include <QObject>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerDelegate.h"

namespace prefpane::assignment {

inline constexpr const char* kHorizontalScrollingWarningLearnMore = "horizontalScrollingWarningLearnMore";

// `asker` (the editor, or the host itself) is held weakly: a notice that closes after it
// has gone changes nothing. `who` names it in the log. True when a notice was queued.
bool showModalNotificationForHost(QObject* asker, AssignmentOptionsControllerDelegate* host, const char* who);

}  // namespace prefpane::assignment
