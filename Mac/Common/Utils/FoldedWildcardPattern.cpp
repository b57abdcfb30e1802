#include "Mac/Common/Utils/FoldedWildcardPattern.h"

#include "Mac/Common/Utils/FoldedText.h"

namespace corv {

void FoldedWildcardPattern::Piece::makeMasks() {
  const std::size_t words = (points.size() + 63) / 64;
  anyMask.assign(words, 0);
  for (std::size_t i = 0; i < points.size(); ++i)
    if (points[i] == U'?') anyMask[i / 64] |= std::uint64_t{1} << (i % 64);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i] == U'?') continue;
    auto [mask, added] = masks.try_emplace(points[i], anyMask);
    mask->second[i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

FoldedWildcardPattern::FoldedWildcardPattern(const std::string& pattern) {
  const std::u32string points = codePointsOf(foldedText(pattern));
  Piece piece;
  for (char32_t c : points) {
    if (c == U'*') {
      star_ = true;
      if (!piece.points.empty()) pieces_.push_back(std::move(piece));
      piece = Piece{};
      continue;
    }
    piece.points.push_back(c);
  }
  if (!piece.points.empty() || !star_) pieces_.push_back(std::move(piece));
  for (Piece& p : pieces_) p.makeMasks();
  anchoredStart_ = points.empty() || points.front() != U'*';
  anchoredEnd_ = points.empty() || points.back() != U'*';
}

bool FoldedWildcardPattern::pieceAt(const Piece& piece, const std::u32string& text, std::size_t at) {
  if (at + piece.points.size() > text.size()) return false;
  for (std::size_t i = 0; i < piece.points.size(); ++i)
    if (piece.points[i] != U'?' && piece.points[i] != text[at + i]) return false;
  return true;
}

std::size_t FoldedWildcardPattern::findPiece(const Piece& piece, const std::u32string& text, std::size_t from,
                                             std::size_t limit) {
  // Shift-And: bit i of the state is set when the piece's first i + 1 characters end at
  // the current character.
  const std::size_t m = piece.points.size();
  const std::size_t words = (m + 63) / 64;
  std::vector<std::uint64_t> state(words, 0);
  for (std::size_t t = from; t < limit; ++t) {
    const auto found = piece.masks.find(text[t]);
    const std::vector<std::uint64_t>& mask = found == piece.masks.end() ? piece.anyMask : found->second;
    std::uint64_t carry = 1;  // a match may start at every character
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t next = state[w] >> 63;
      state[w] = ((state[w] << 1) | carry) & mask[w];
      carry = next;
    }
    const std::size_t last = m - 1;
    if (state[last / 64] & (std::uint64_t{1} << (last % 64))) return t + 1;
  }
  return std::u32string::npos;
}

bool FoldedWildcardPattern::matches(const std::string& textIn) const {
  const std::u32string text = codePointsOf(foldedText(textIn));
  if (!star_) return pieces_.front().points.size() == text.size() && pieceAt(pieces_.front(), text, 0);
  std::size_t first = 0, last = pieces_.size();
  std::size_t from = 0, limit = text.size();
  if (anchoredStart_ && first < last) {
    if (!pieceAt(pieces_[first], text, 0)) return false;
    from = pieces_[first++].points.size();
  }
  if (anchoredEnd_ && first < last) {
    const Piece& tail = pieces_[--last];
    if (tail.points.size() > limit - from || !pieceAt(tail, text, text.size() - tail.points.size())) return false;
    limit = text.size() - tail.points.size();
  }
  for (std::size_t i = first; i < last; ++i) {
    const std::size_t end = findPiece(pieces_[i], text, from, limit);
    if (end == std::u32string::npos) return false;
    from = end;
  }
  return from <= limit;
}

}  // namespace corv
