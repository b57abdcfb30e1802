#pragma once
// The items of a popup button, kept as one string joined by a separator. Every
// operation splits the string again; pieces are never trimmed.

#include <QString>
#include <QStringList>
#include <optional>

namespace corv::ui {

class PopupItemsList {
 public:
  // The separator; an empty one reads as ",".
  QString separator() const { return separator_.isEmpty() ? QStringLiteral(",") : separator_; }
  void setSeparator(const QString& separator) { separator_ = separator; }
  const std::optional<QString>& itemsList() const { return items_; }
  void setItemsList(std::optional<QString> items) { items_ = std::move(items); }

  // The pieces; none for an unset list, one empty piece for an empty one.
  QStringList pieces() const;
  // 0 for an unset or empty list, else the number of pieces.
  int numberOfItems() const;
  // Appends ", title" (always a comma), or sets the list when it is empty.
  void addItemWithTitle(const QString& title);
  // Replaces every occurrence of the piece's text in the whole list; nothing for an
  // index outside the pieces.
  void replaceItemAtIndex(int index, const QString& title);
  void removeAllItems() { items_ = QString(); }
  // The first piece equal to the title, or -1.
  int indexOfItemWithTitle(const QString& title) const;

 private:
  std::optional<QString> items_;
  QString separator_;
};

}  // namespace corv::ui
