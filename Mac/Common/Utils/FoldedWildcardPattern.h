#pragma once
// A name pattern of a plug-in's manifest or translations: "*" stands for any run of
// characters, "?" for any one; compared without regard to case or diacritics (folded by
// `foldedText`, as the agent and the window fold plug-in names). Matching runs in time
// linear in the text: the pieces between stars are found left to right with a
// bit-parallel scan, never by backtracking.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace corv {

class FoldedWildcardPattern {
 public:
  explicit FoldedWildcardPattern(const std::string& pattern);
  bool matches(const std::string& text) const;

 private:
  struct Piece {
    std::u32string points;  // U'?' for any one character
    // Per character, the places of the piece it may stand in (bit i: place i); any other
    // character may stand only where the piece has "?".
    std::unordered_map<char32_t, std::vector<std::uint64_t>> masks;
    std::vector<std::uint64_t> anyMask;
    void makeMasks();
  };
  // The first place at or after `from` where the piece ends a match, as the index after
  // its last character; npos when there is none before `limit`.
  static std::size_t findPiece(const Piece& piece, const std::u32string& text, std::size_t from, std::size_t limit);
  static bool pieceAt(const Piece& piece, const std::u32string& text, std::size_t at);

  std::vector<Piece> pieces_;
  bool star_ = false;  // the pattern has at least one "*"
  bool anchoredStart_ = true;
  bool anchoredEnd_ = true;
};

}  // namespace corv
