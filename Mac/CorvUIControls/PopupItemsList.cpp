/*
 * Treats one joined string as the list, so each query splits it afresh and a title that contains
 * the separator counts as several items.
 */
#include "Mac/CorvUIControls/PopupItemsList.h"

namespace corv::ui {

QStringList PopupItemsList::pieces() const {
  if (!items_) return {};
  // Empty parts are kept so that indexes stay true: "a,,b" has three pieces.
  return items_->split(separator(), Qt::KeepEmptyParts);
}

int PopupItemsList::numberOfItems() const {
  // Needed because pieces() yields one empty piece for an empty string.
  if (!items_ || items_->isEmpty()) return 0;
  return static_cast<int>(pieces().size());
}

void PopupItemsList::addItemWithTitle(const QString& title) {
  if (!items_ || items_->isEmpty()) {
    items_ = title;
  } else {
    *items_ += QStringLiteral(",") + title;
  }
}

void PopupItemsList::replaceItemAtIndex(int index, const QString& title) {
  const QStringList all = pieces();
  if (index < 0 || index >= all.size() || !items_) return;
  const QString old = all[index];
  // Like the platform's string replacement, an empty text has nothing to replace.
  if (old.isEmpty()) return;
  // Works on the whole string, not on one piece: replacing "a" by "x" in "a,ab" gives "x,xb".
  items_->replace(old, title);
}

int PopupItemsList::indexOfItemWithTitle(const QString& title) const {
  if (!items_) return -1;
  return static_cast<int>(pieces().indexOf(title));
}

}  // namespace corv::ui
