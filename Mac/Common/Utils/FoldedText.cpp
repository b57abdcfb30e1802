#include "Mac/Common/Utils/FoldedText.h"

#include <glib.h>

namespace corv {

std::string foldedText(const std::string& text) {
  bool ascii = true;
  for (unsigned char c : text) ascii &= c < 0x80;
  if (ascii) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
    return lower;
  }
  gchar* decomposed = g_utf8_normalize(text.data(), static_cast<gssize>(text.size()), G_NORMALIZE_NFD);
  if (!decomposed) return text;  // not UTF-8: compared byte for byte
  GString* bare = g_string_sized_new(text.size());
  for (const gchar* p = decomposed; *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (!g_unichar_ismark(c)) g_string_append_unichar(bare, c);
  }
  gchar* casefolded = g_utf8_casefold(bare->str, static_cast<gssize>(bare->len));
  std::string result(casefolded);
  g_free(casefolded);
  g_string_free(bare, TRUE);
  g_free(decomposed);
  return result;
}

std::u32string codePointsOf(const std::string& text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return std::u32string(text.begin(), text.end());
  std::u32string points;
  for (const gchar* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p))
    points.push_back(g_utf8_get_char(p));
  return points;
}

}  // namespace corv
