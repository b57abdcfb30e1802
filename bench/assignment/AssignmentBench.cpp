// The assignment popup with 60 tasks under six categories, from its list file to its laid
// out frame; and the wildcard scan of plug-in names, over a manifest-sized name and over a
// long name with a pattern that a backtracking matcher takes long over.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>

#include "Mac/Common/Utils/FoldedWildcardPattern.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/plist/File.h"

namespace {

using namespace prefpane;

class BenchPage final : public AssignmentPopupDelegate {
 public:
  plist::Dictionary& preferences() override { return settings; }
  void settingsUpdated() override {}
  void settingsUpdatedWithContext(std::int32_t) override {}
  void requestPopupClose(std::int32_t) override {}
  const std::optional<plist::Dictionary>& notificationSettings() const override { return none; }
  void setNotificationSettings(std::optional<plist::Dictionary>) override {}
  plist::Dictionary settings;
  // A member because notificationSettings returns a reference, which has to outlive the call.
  std::optional<plist::Dictionary> none;
};

std::filesystem::path listsFolder() {
  // A static local, so the lists are written on the first call and later calls, such as the
  // library's repeated runs of a benchmark, get the same folder.
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-bench-assignment-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path path(pattern);
    std::filesystem::create_directories(path / "Assignments");
    // 60 tasks: ten in each of six categories. A list that cannot be written leaves nothing
    // to measure.
    const TaskIdMappings mappings = TaskIdMappings::defaultsForDeviceType(3);
    plist::Array includes;
    // Declared outside the category loop so that each category goes on where the last stopped:
    // names 0 to 9, then 10 to 19, up to 59.
    auto name = mappings.names().begin();
    for (int category = 0; category < 6; ++category) {
      plist::Array tasks;
      for (int i = 0; i < 10 && name != mappings.names().end(); ++i, ++name) tasks.push_back(name->second);
      const std::string list = "Category" + std::to_string(category);
      if (!plist::writePropertyListFile(path / "Assignments" / (list + ".plist"),
                                        plist::Dictionary{{"categoryName", list}, {"tasks", tasks}})
               .ok())
        std::abort();
      // The top list holds references in place of tasks: "@Category0" stands for the file
      // Category0.plist written just above.
      includes.push_back("@" + list);
    }
    if (!plist::writePropertyListFile(path / "Assignments" / "SixtyTasks.plist", plist::Dictionary{{"tasks", includes}})
             .ok())
      std::abort();
    return path;
  }();
  return folder;
}

void BM_PopupOfSixtyTasks(benchmark::State& state) {
  PaneResources resources(listsFolder(), std::nullopt, corv::BrandDomains{});
  // Declared before the loop's popups, whose views become its children, so the parent outlives
  // each popup.
  QWidget page;
  page.resize(900, 700);
  BenchPage delegate;
  // The key 0x53 has to be the control the popup is made for below, and SixtyTasks the name of the
  // top list's file without its extension.
  delegate.settings = plist::Dictionary{
      {"controlIDPreferences",
       plist::Dictionary{{"0x53", plist::Dictionary{{"currentAssignment", 61}, {"assignmentList", "SixtyTasks"}}}}}};
  auto model = std::make_shared<PrefDeviceModel>();
  model->deviceType = 3;
  const TaskIdMappings mappings = TaskIdMappings::defaultsForDeviceType(3);
  prefpane::testing::NoAgentLink noAgent;
  // The popup reads its sixty tasks from the lists of the resources it is made with.
  const EditorServices services{noAgent.link,          noAgent.keyboardGrabs, noAgent.pluginTexts, resources, nullptr,
                                noAgent.optionEditors, noAgent.recorded.links, noAgent.packedLayouts, noAgent.loop};
  for (auto _ : state) {
    assignment::AssignmentPopupViewController popup("AssignmentPopupView", model, 0x53, true, mappings, services);
    popup.setDelegate(&delegate);
    popup.view()->setParent(&page);
    popup.populateAssignmentWithPosition({40, 40});
    benchmark::DoNotOptimize(popup.preferredViewSize());
    popup.deInit();
    // Handles the events the popup posted within the iteration that caused them, so they do not
    // pile up over the run.
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_PopupOfSixtyTasks)->Unit(benchmark::kMillisecond);

void BM_WildcardNameOfAManifest(benchmark::State& state) {
  // To match, Z must fold to z and Á to a; the star then spans " in and out, " and the question
  // mark takes the exclamation mark. The result is not checked.
  const corv::FoldedWildcardPattern pattern("Zoom*Ávant?");
  for (auto _ : state) benchmark::DoNotOptimize(pattern.matches("zoom in and out, avant!"));
}
BENCHMARK(BM_WildcardNameOfAManifest);

void BM_WildcardOverALongName(benchmark::State& state) {
  // The text is all a's, so the final b can never match. A backtracking matcher would try the many
  // ways to place the eight a's before giving up.
  const corv::FoldedWildcardPattern pattern("*a*a*a*a*a*a*a*a*b");
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(pattern.matches(text));
  state.SetComplexityN(state.range(0));
}
// Lengths 256, 1024, 4096, 16384 and 65536, from which the library fits how the time grows with
// the length.
BENCHMARK(BM_WildcardOverALongName)->RangeMultiplier(4)->Range(256, 65536)->Complexity();

}  // namespace
