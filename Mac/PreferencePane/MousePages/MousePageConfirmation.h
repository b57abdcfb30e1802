#pragma once
// A question with a title that a mouse page puts to the user over the window (OK or
// Cancel) over the page's window; the answer reaches `answered` on the main thread when the
// sheet ends, while the page's anchor still lives. No window: nothing is asked and nothing
// answered. The texts by their keys come from `resources`.

#include <QObject>

#include <functional>

namespace prefpane {
class PageShell;
class PaneResources;
}

namespace prefpane::mousepages {

void askForConfirmation(const PaneResources& resources, PageShell* window, const char* textKey, const char* titleKey,
                        QObject* anchor, std::function<void(bool confirmed)> answered);

}  // namespace prefpane::mousepages
