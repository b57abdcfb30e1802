// Splits and edits arbitrary popup item strings with arbitrary separators.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Mac/CorvUIControls/PopupItemsList.h"

// Cuts the input into a separator length, an index, the separator and the items, then checks the
// list's count and lookup before editing it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t separatorLength = data[0] % 4;
  // The signed cast gives -128 to 127, so negative indexes are tried too; 0xFF becomes -1.
  const int index = static_cast<std::int8_t>(data[1]);
  // Keeps the item length below from wrapping: a first byte of 7 means 3 separator bytes, so 5
  // bytes are needed.
  if (size < 2 + separatorLength) return 0;
  const QString separator = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(separatorLength));
  const QString items = QString::fromUtf8(reinterpret_cast<const char*>(data + 2 + separatorLength),
                                          static_cast<qsizetype>(size - 2 - separatorLength));
  corv::ui::PopupItemsList list;
  list.setSeparator(separator);
  list.setItemsList(items);
  const int count = list.numberOfItems();
  if (count < 0 || (items.isEmpty() && count != 0)) std::abort();
  const QStringList pieces = list.pieces();
  // With duplicate titles, the first must be found.
  if (count > 0 && list.indexOfItemWithTitle(pieces.front()) != 0) std::abort();
  list.replaceItemAtIndex(index, QStringLiteral("x"));
  list.addItemWithTitle(QStringLiteral("y"));
  if (list.numberOfItems() < 1) std::abort();
  return 0;
}
