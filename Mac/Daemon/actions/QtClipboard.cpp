/*
 * Carries clipboard contents between the desktop interface and Qt's clipboard by way of
 * SaveAndRestore. Saving flattens the items into one list of type and data pairs, and restoring
 * puts that list back as a single item.
 */
#include "Mac/Daemon/actions/QtClipboard.h"

#include <QGuiApplication>

#include "Mac/Common/AppKitAdditions/NSPasteboard+SaveAndRestore.h"

namespace {
// Null while no Qt application exists; save then returns empty contents and the two writers do
// nothing.
QClipboard* clipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

desktop::Clipboard::Contents QtClipboard::save() {
  Contents contents;
  QClipboard* board = clipboard();
  if (!board) return contents;
  for (const corv::PasteboardItem& item : SaveAndRestore::save(*board))
    for (const auto& [type, data] : item.data) contents.emplace_back(type.toStdString(), data.toStdString());
  return contents;
}

void QtClipboard::setText(const std::string& utf8) {
  if (QClipboard* board = clipboard()) board->setText(QString::fromStdString(utf8));
}

void QtClipboard::restore(const Contents& contents) {
  QClipboard* board = clipboard();
  if (!board) return;
  corv::PasteboardItem item;
  for (const auto& [type, data] : contents)
    item.data.emplace_back(QString::fromStdString(type), QByteArray::fromStdString(data));
  SaveAndRestore::restore(*board, {item});
}
