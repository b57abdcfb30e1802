// The emoji catalogue of the built resources: getEmojiList for English and Japanese (read
// and parsed on every call), and a search for "heart" over the English catalogue with the
// picker's limit and without one.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "Mac/PreferencePane/Assignment/Emoji/EmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"

namespace {

using namespace prefpane;

const PaneResources& resources() {
  static const PaneResources built(std::filesystem::path(CORV_PREFPANE_RESOURCES_DIR), std::nullopt,
                                   corv::BrandDomains{});
  return built;
}

void BM_GetEmojiList(benchmark::State& state, const char* locale) {
  for (auto _ : state) {
    auto list = EmojiAssignmentViewController::getEmojiList(resources(), corv::Locale(locale));
    if (!list) state.SkipWithError("no catalogue");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK_CAPTURE(BM_GetEmojiList, English, "en_US")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetEmojiList, Japanese, "ja_JP")->Unit(benchmark::kMillisecond);

void BM_SearchEnglish(benchmark::State& state) {
  const auto list = EmojiAssignmentViewController::getEmojiList(resources(), corv::Locale("en_US"));
  if (!list) {
    state.SkipWithError("no catalogue");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(list->emojiDataArraySearchStringElementsNumber("heart", state.range(0)));
}
BENCHMARK(BM_SearchEnglish)->Arg(16)->Arg(-1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
