#include "Mac/PreferencePane/Controls/MaxLengthTextFormatter.h"

#include <algorithm>

bool MaxLengthTextFormatter::isPartialStringValid(const QString& proposed, const QString& original,
                                                  qsizetype location, qsizetype length, QString* replacement,
                                                  qsizetype* selection) const {
  const std::int64_t limit = std::max<std::int64_t>(0, maxLength);
  if (proposed.size() <= limit) return true;
  location = std::clamp<qsizetype>(location, 0, original.size());
  length = std::clamp<qsizetype>(length, 0, original.size() - location);
  // What fits of the inserted text: the selection it replaces plus the room left.
  std::int64_t keep = std::max<std::int64_t>(0, std::int64_t(length) + limit - original.size());
  keep = std::min<std::int64_t>(keep, std::max<qsizetype>(0, proposed.size() - location));
  if (keep > 0 && proposed.at(location + keep - 1).isHighSurrogate()) --keep;
  if (replacement)
    *replacement = original.left(location) + proposed.mid(location, qsizetype(keep)) + original.mid(location + length);
  if (selection) *selection = location + qsizetype(keep);
  return false;
}

void MaxLengthTextFormatter::attachTo(QLineEdit* editor) {
  editor_ = editor;
  if (!editor) return;
  original_ = editor->text();
  editor->setValidator(this);
  connect(editor, &QLineEdit::textChanged, this, [this](const QString& text) { original_ = text; });
}

QValidator::State MaxLengthTextFormatter::validate(QString& input, int& position) const {
  const QString& original = original_;
  // The edit replaced original[location, location + length) and left the caret after what
  // it inserted: the text after the caret is the original's tail.
  const qsizetype tail = std::clamp<qsizetype>(input.size() - position, 0, original.size());
  const qsizetype end = original.size() - tail;
  qsizetype location = 0;
  while (location < std::min<qsizetype>(position, end) && input.at(location) == original.at(location)) ++location;
  QString replacement;
  qsizetype selection = 0;
  if (isPartialStringValid(input, original, location, end - location, &replacement, &selection)) return Acceptable;
  input = replacement;
  position = int(selection);
  return Acceptable;
}
