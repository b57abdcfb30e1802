#pragma once
// Styled text: the characters and the runs of attributes over them. Runs cover the
// whole text without gaps or overlaps; neighbouring runs with equal attributes merge.
// Laid out and drawn with QTextLayout.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

#include "Mac/CorvUIControls/TextAttributes.h"

class QPainter;

namespace corv::ui {

struct AttributeRun {
  int start = 0;
  int length = 0;
  TextAttributes attributes;
  bool operator==(const AttributeRun&) const = default;
};

class AttributedString {
 public:
  AttributedString() = default;
  explicit AttributedString(QString text, TextAttributes attributes = {});

  const QString& string() const { return text_; }
  int length() const { return static_cast<int>(text_.size()); }
  bool isEmpty() const { return text_.isEmpty(); }
  const std::vector<AttributeRun>& runs() const { return runs_; }
  // The attributes at a character index (none outside the text).
  TextAttributes attributesAt(int index) const;

  // Replaces the attributes over a range (clipped to the text).
  void setAttributes(int start, int length, const TextAttributes& attributes);
  // Adds the set attributes over a range, keeping the others of each run.
  void addAttributes(int start, int length, const TextAttributes& attributes);
  void addAttributes(const TextAttributes& attributes) { addAttributes(0, length(), attributes); }
  void append(const AttributedString& other);

  // Text and runs as given; runs are clipped to the text, sorted and merged.
  static AttributedString fromRuns(QString text, std::vector<AttributeRun> runs);

  // The size the text takes on one line per paragraph, without a width limit.
  QSizeF size() const;
  // Draws the text in a rectangle of Qt's coordinates: one line per paragraph, from the
  // rectangle's top left, clipped to it (the tail is cut when too wide).
  void draw(QPainter& painter, const QRectF& rect) const;
  // The same with lines wrapped at a width (at word boundaries, else anywhere).
  QSizeF sizeForWidth(double width) const;
  void drawWrapped(QPainter& painter, const QRectF& rect) const;

  bool operator==(const AttributedString&) const = default;

 private:
  void splitAt(int index);
  void coalesce();

  QString text_;
  std::vector<AttributeRun> runs_;
};

}  // namespace corv::ui
