// Costs of the browser plug-ins' window test:
//   BM_BrowserTitleMatch  a front window's title tested against the 15 Google Docs and the
//                         16 Google Slides suffixes, for a title that matches none (the
//                         longest walk) and one that matches the last Slides suffix

#include <benchmark/benchmark.h>

#include <string>

#include "Mac/Daemon/plugins/GoogleDocumentTitles.h"

namespace {

void BM_BrowserTitleMatch(benchmark::State& state) {
  const std::string title = state.range(0) == 0
                                ? "Quarterly planning notes for the whole team\xC2\xA0- Mail - Chromium"
                                : "Quarterly planning notes for the whole team\xC2\xA0- Prezentacje Google - Chromium";
  for (auto _ : state) {
    const bool found =
        google_document_titles::isGoogleDocsTitle(title) || google_document_titles::isGoogleSlidesTitle(title);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_BrowserTitleMatch)->Arg(0)->Arg(1);

}  // namespace
