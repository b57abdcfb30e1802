#pragma once
// Keeps a text field's string at or below a maximum length (UTF-16 units) by cutting what
// is typed or pasted: an edit that would make the text too long keeps only as much of the
// inserted text as fits at the insertion point, so typing into a full field changes
// nothing. A cut never splits a surrogate pair, and never goes below nothing.

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QValidator>

#include <cstdint>

class MaxLengthTextFormatter : public QValidator {
 public:
  static constexpr std::int64_t kUnlimited = 2147483647;

  explicit MaxLengthTextFormatter(QObject* parent = nullptr) : QValidator(parent) {}

  std::int64_t maxLength = kUnlimited;

  // The check of one edit: `proposed` is the text after it, `original` the text before, the
  // selection before it was (location, length). False when the edit is cut: `replacement`
  // and `selection` (the caret) are then what the field takes.
  bool isPartialStringValid(const QString& proposed, const QString& original, qsizetype location,
                            qsizetype length, QString* replacement, qsizetype* selection) const;

  // Watches the editor's text and checks each of its edits.
  void attachTo(QLineEdit* editor);

  State validate(QString& input, int& position) const override;

 private:
  QPointer<QLineEdit> editor_;
  QString original_;
};
