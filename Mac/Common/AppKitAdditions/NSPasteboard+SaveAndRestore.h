#pragma once
// Keeping a copy of the clipboard and putting it back (the desktop's clipboard through
// Qt, so it works on X11 and Wayland alike).

#include <QByteArray>
#include <QClipboard>
#include <QString>

#include <utility>
#include <vector>

namespace corv {

// One clipboard item: a copy of the data of each of its types (MIME types).
struct PasteboardItem {
  std::vector<std::pair<QString, QByteArray>> data;
};

}  // namespace corv

namespace SaveAndRestore {

// The clipboard's items (the desktop clipboard holds one at most), each with a copy of
// every type whose data could be read; the clipboard is unchanged.
std::vector<corv::PasteboardItem> save(const QClipboard& clipboard,
                                       QClipboard::Mode mode = QClipboard::Clipboard);
// Clears the clipboard and writes the saved items back.
void restore(QClipboard& clipboard, const std::vector<corv::PasteboardItem>& items,
             QClipboard::Mode mode = QClipboard::Clipboard);

}  // namespace SaveAndRestore
