/*
 * Recognises Google Docs and Slides windows by searching the title for localised suffixes. Both
 * checks go through holdsAnyOf, which first turns no-break spaces into plain ones, since the
 * tables are written with plain spaces.
 */
#include "Mac/Daemon/plugins/GoogleDocumentTitles.h"

#include <array>

namespace google_document_titles {

namespace {

// The array size must equal the number of entries: a larger one would pad the table with empty
// views, and an empty view is found in every non-empty title.
constexpr std::array<std::string_view, 15> kDocsSuffixes = {
    " - Google Docs",      " - Documentos de Google", " - Documenti Google",    " - Google Dokumenter",
    " - Google Dokument",  " - Google Documenten",    " - Google 文件",         " - Google 文档",
    " - Google ドキュメント", " - Google 문서",         " - Documentos Google",   " - Documentos do Google",
    " - Έγγραφα Google",   " - Google Документы",     " - Dokumenty Google"};

constexpr std::array<std::string_view, 16> kSlidesSuffixes = {
    " - Google Slides",         " - Google Präsentationen", " - Presentaciones de Google",
    " - Presentazioni Google",  " - Google Presentasjoner", " - Google Presentationer",
    " - Google Presentaties",   " - Google 簡報",            " - Google 幻灯片",
    " - Google スライド",        " - Google 프레젠테이션",     " - Apresentações Google",
    " - Apresentações do Google", " - Παρουσιάσεις Google",  " - Google Презентации",
    " - Prezentacje Google"};

// U+00A0 in UTF-8.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// Works byte by byte: C2 is only ever a lead byte in UTF-8, so the pair cannot match across two
// characters. "Plan", a no-break space and "- Google Docs" are 19 bytes and come out as 18.
std::string withPlainSpaces(const std::string& title) {
  std::string text;
  text.reserve(title.size());
  for (std::size_t i = 0; i < title.size();) {
    if (title.compare(i, kNoBreakSpace.size(), kNoBreakSpace) == 0) {
      text += ' ';
      i += kNoBreakSpace.size();
    } else {
      text += title[i++];
    }
  }
  return text;
}

bool holdsAnyOf(const std::string& title, std::span<const std::string_view> suffixes) {
  if (title.empty()) return false;
  const std::string text = withPlainSpaces(title);
  if (text.empty()) return false;
  // The suffix may stand anywhere, as a browser can add its own name behind it: "Plan - Google
  // Docs - Google Chrome" matches. The comparison is case-sensitive.
  for (std::string_view suffix : suffixes)
    if (text.find(suffix) != std::string::npos) return true;
  return false;
}

}  // namespace

std::span<const std::string_view> titleSuffixesForGoogleDocs() { return kDocsSuffixes; }
std::span<const std::string_view> titleSuffixesForGoogleSlides() { return kSlidesSuffixes; }

bool isGoogleDocsTitle(const std::string& title) { return holdsAnyOf(title, kDocsSuffixes); }
bool isGoogleSlidesTitle(const std::string& title) { return holdsAnyOf(title, kSlidesSuffixes); }

}  // namespace google_document_titles
