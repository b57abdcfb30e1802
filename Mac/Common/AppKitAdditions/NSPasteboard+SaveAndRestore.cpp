#include "Mac/Common/AppKitAdditions/NSPasteboard+SaveAndRestore.h"

#include <QMimeData>

namespace SaveAndRestore {

std::vector<corv::PasteboardItem> save(const QClipboard& clipboard, QClipboard::Mode mode) {
  std::vector<corv::PasteboardItem> items;
  const QMimeData* current = clipboard.mimeData(mode);
  if (!current) return items;
  corv::PasteboardItem item;
  for (const QString& type : current->formats()) {
    QByteArray bytes = current->data(type);
    if (bytes.isNull()) continue;  // unreadable types are left out
    bytes.detach();                // a copy of its own, whatever the clipboard does next
    item.data.emplace_back(type, std::move(bytes));
  }
  if (!item.data.empty()) items.push_back(std::move(item));
  return items;
}

void restore(QClipboard& clipboard, const std::vector<corv::PasteboardItem>& items, QClipboard::Mode mode) {
  clipboard.clear(mode);
  if (items.empty()) return;
  auto* data = new QMimeData;
  // The desktop clipboard holds one item: the types of every saved item go into it, the
  // first item's data winning for a type that several hold.
  for (const auto& item : items)
    for (const auto& [type, bytes] : item.data)
      if (!data->hasFormat(type)) data->setData(type, bytes);
  clipboard.setMimeData(data, mode);  // the clipboard owns it
}

}  // namespace SaveAndRestore
