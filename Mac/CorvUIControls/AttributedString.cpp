/*
 * Keeps a text together with runs of attributes, and measures and paints it through Qt's text
 * layout. The editing methods clip their range, split runs at its edges, change the runs inside
 * and merge equal neighbours again, which keeps the runs sorted, free of overlap and without gaps
 * over the text. Measuring and drawing share layOut, which builds one layout per paragraph on
 * every call, so sizes and painted lines come from the same rules and nothing is cached.
 */
#include "Mac/CorvUIControls/AttributedString.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace corv::ui {

// An empty text has no run at all, so its attributes are dropped.
AttributedString::AttributedString(QString text, TextAttributes attributes) : text_(std::move(text)) {
  if (!text_.isEmpty()) runs_.push_back({0, length(), std::move(attributes)});
}

// Runs are half open: with a run of start 0 and length 3, index 3 already belongs to the next one.
// An index outside the text gives default attributes.
TextAttributes AttributedString::attributesAt(int index) const {
  for (const AttributeRun& run : runs_)
    if (index >= run.start && index < run.start + run.length) return run.attributes;
  return {};
}

// Makes index a run boundary. A run of start 0 and length 10 split at 4 becomes 0 with length 4
// and 4 with length 6; an index already on a boundary, or outside the text, changes nothing.
void AttributedString::splitAt(int index) {
  for (auto it = runs_.begin(); it != runs_.end(); ++it) {
    if (index > it->start && index < it->start + it->length) {
      AttributeRun tail{index, it->start + it->length - index, it->attributes};
      it->length = index - it->start;
      runs_.insert(it + 1, tail);
      // The insertion invalidates the iterator, so the loop must not go on; at most one run can
      // contain the index anyway.
      return;
    }
  }
}

// Drops empty runs and joins neighbours with equal attributes that touch, so repeated edits do not
// pile up fragments.
void AttributedString::coalesce() {
  std::vector<AttributeRun> merged;
  for (AttributeRun& run : runs_) {
    if (run.length <= 0) continue;
    if (!merged.empty() && merged.back().attributes == run.attributes &&
        merged.back().start + merged.back().length == run.start) {
      merged.back().length += run.length;
    } else {
      merged.push_back(std::move(run));
    }
  }
  runs_ = std::move(merged);
}

namespace {
// The range clipped to [0, length]; false when nothing is left.
bool clip(int& start, int& count, int length) {
  // Computed in 64 bits, so that start plus count cannot overflow. A negative start loses its
  // outside part: start -3 and count 5 on a length of 10 leave 0 and 2.
  const long long begin = std::clamp<long long>(start, 0, length);
  const long long end = std::clamp<long long>(static_cast<long long>(start) + count, 0, length);
  start = static_cast<int>(begin);
  count = static_cast<int>(end - begin);
  return count > 0;
}
}  // namespace

void AttributedString::setAttributes(int start, int count, const TextAttributes& attributes) {
  if (!clip(start, count, length())) return;
  // After both splits each run lies wholly inside or wholly outside the range. Setting 3 to 7 on a
  // single run of 10 gives runs of 3, 4 and 3, and only the middle one changes.
  splitAt(start);
  splitAt(start + count);
  for (AttributeRun& run : runs_)
    if (run.start >= start && run.start + run.length <= start + count) run.attributes = attributes;
  coalesce();
}

// Works like setAttributes, but hands the new attributes to each run's own addAttributes instead
// of replacing what it had.
void AttributedString::addAttributes(int start, int count, const TextAttributes& attributes) {
  if (!clip(start, count, length())) return;
  splitAt(start);
  splitAt(start + count);
  for (AttributeRun& run : runs_)
    if (run.start >= start && run.start + run.length <= start + count) run.attributes.addAttributes(attributes);
  coalesce();
}

void AttributedString::append(const AttributedString& other) {
  // Taken before the text grows, because the appended runs have to shift by the old length.
  const int offset = length();
  text_ += other.text_;
  for (AttributeRun run : other.runs_) {
    run.start += offset;
    runs_.push_back(std::move(run));
  }
  coalesce();
}

AttributedString AttributedString::fromRuns(QString text, std::vector<AttributeRun> runs) {
  AttributedString result(std::move(text));
  // Later starts are applied last and win where runs overlap; the stable sort lets the last one
  // given win among equal starts. A run A over 0 to 5 and B over 2 to 4 end as A, B, A.
  std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  for (const AttributeRun& run : runs) result.setAttributes(run.start, run.length, run.attributes);
  return result;
}

namespace {

QTextCharFormat formatFor(const TextAttributes& attributes) {
  QTextCharFormat format;
  QFont font = attributes.font.value_or(QFont());
  // Letter spacing is part of the font, so it has to be set before the format takes its copy.
  if (attributes.kerning && *attributes.kerning != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, *attributes.kerning);
  format.setFont(font);
  if (attributes.foregroundColor) format.setForeground(*attributes.foregroundColor);
  if (attributes.underline) format.setFontUnderline(*attributes.underline);
  if (attributes.link) {
    format.setAnchor(true);
    format.setAnchorHref(*attributes.link);
  }
  return format;
}

// One QTextLayout per paragraph of the text, laid out on a single line each.
struct Paragraphs {
  std::vector<std::unique_ptr<QTextLayout>> layouts;
  double width = 0, height = 0;
};

// Lines wrap at `width` when given; unwrapped lines are aligned within `alignWidth` when
// given. A paragraph is aligned as the text at its start says.
Paragraphs layOut(const AttributedString& text, std::optional<double> width = std::nullopt,
                  std::optional<double> alignWidth = std::nullopt) {
  Paragraphs result;
  const QString& string = text.string();
  int start = 0;
  while (true) {
    int end = string.indexOf(QChar('\n'), start);
    if (end < 0) end = static_cast<int>(string.size());
    auto layout = std::make_unique<QTextLayout>(string.mid(start, end - start));
    QList<QTextLayout::FormatRange> formats;
    QFont paragraphFont;
    bool fontTaken = false;
    for (const AttributeRun& run : text.runs()) {
      // Cuts the run to this paragraph and makes it relative to it. In "ab\ncd" a run over 1 to 4
      // gives offset 1, length 1 in the first paragraph and offset 0, length 1 in the second; the
      // newline belongs to neither.
      const int from = std::max(run.start, start), to = std::min(run.start + run.length, end);
      if (to <= from) continue;
      QTextLayout::FormatRange range;
      range.start = from - start;
      range.length = to - from;
      range.format = formatFor(run.attributes);
      if (!fontTaken) {
        paragraphFont = range.format.font();
        fontTaken = true;
      }
      formats.append(range);
    }
    // A blank paragraph has no run of its own, so the font comes from its newline character and
    // its line gets the matching height.
    if (!fontTaken && !text.runs().empty()) paragraphFont = formatFor(text.attributesAt(start)).font();
    layout->setFont(paragraphFont);
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    const std::optional<Qt::Alignment> alignment = text.attributesAt(start).alignment;
    // Unwrapped and unaligned, a line is as long as its text.
    double lineWidth = 1e6;
    // At least 1, so an empty or negative width still gives the layout a usable line.
    if (width) lineWidth = std::max(*width, 1.0);
    else if (alignment && alignWidth) lineWidth = std::max(*alignWidth, 1.0);
    // Without a real width the alignment is left out; centring within the placeholder of 1e6 would
    // move the text far out of sight.
    if (alignment && (width || alignWidth)) option.setAlignment(*alignment & Qt::AlignHorizontal_Mask);
    layout->setTextOption(option);
    layout->beginLayout();
    while (true) {
      QTextLine line = layout->createLine();
      if (!line.isValid()) break;
      line.setLineWidth(lineWidth);
      // Heights add up across all paragraphs, so every layout can later be drawn from the same
      // origin.
      line.setPosition(QPointF(0, result.height));
      result.width = std::max(result.width, line.naturalTextWidth());
      result.height += line.height();
      if (!width) break;
    }
    layout->endLayout();
    result.layouts.push_back(std::move(layout));
    // Tested after the paragraph is laid out, so a text that ends in a newline still gets its
    // last, empty line.
    if (end >= string.size()) break;
    start = end + 1;
  }
  return result;
}

}  // namespace

QSizeF AttributedString::size() const {
  // layOut would give even an empty text one blank line with a height.
  if (isEmpty()) return {0, 0};
  const Paragraphs paragraphs = layOut(*this);
  return {paragraphs.width, paragraphs.height};
}

QSizeF AttributedString::sizeForWidth(double width) const {
  if (isEmpty()) return {0, 0};
  const Paragraphs paragraphs = layOut(*this, width);
  return {paragraphs.width, paragraphs.height};
}

void AttributedString::drawWrapped(QPainter& painter, const QRectF& rect) const {
  if (isEmpty()) return;
  const Paragraphs paragraphs = layOut(*this, rect.width());
  painter.save();
  // Intersects with the clip already set, so text taller than the rectangle is cut off without
  // painting outside the caller's own clip.
  painter.setClipRect(rect, Qt::IntersectClip);
  for (const auto& layout : paragraphs.layouts) layout->draw(&painter, rect.topLeft());
  painter.restore();
}

void AttributedString::draw(QPainter& painter, const QRectF& rect) const {
  if (isEmpty()) return;
  // The rectangle's width serves for alignment alone here; a longer line is not wrapped but cut by
  // the clip.
  const Paragraphs paragraphs = layOut(*this, std::nullopt, rect.width());
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  for (const auto& layout : paragraphs.layouts) layout->draw(&painter, rect.topLeft());
  painter.restore();
}

}  // namespace corv::ui
