#pragma once
// Whether a browser window's title is that of a Google Docs or Google Slides document:
// the title (no-break spaces read as spaces) holds one of the suffixes the services put
// behind a document's name, in each language they are offered in.

#include <span>
#include <string>
#include <string_view>

namespace google_document_titles {

std::span<const std::string_view> titleSuffixesForGoogleDocs();
std::span<const std::string_view> titleSuffixesForGoogleSlides();

bool isGoogleDocsTitle(const std::string& title);
bool isGoogleSlidesTitle(const std::string& title);

}  // namespace google_document_titles
