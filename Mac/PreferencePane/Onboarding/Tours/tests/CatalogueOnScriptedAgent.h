/*
 * Gives tests a fixture that builds the plug-in catalogue in memory, with no agent process and no
 * icon files. A test fills the scripted agent's rows and answers, then calls build, which makes a
 * context whose callbacks point back into the fixture and runs the catalogue against that agent.
 * What the catalogue reports lands in the fixture's log and existing lists, and the static helpers
 * reduce the returned records to plain strings in list order.
 */
#pragma once
// The plug-in catalogue built from a scripted agent's rows: the context a tour hands it
// (icons from a file, a program or the question mark, each drawn in a colour of its own),
// the window's log kept, and the records' plug-ins and names read back.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"
#include "Mac/PreferencePane/Onboarding/Tours/tests/TourDoubles.h"

namespace onboarder::tours::testing {

inline constexpr std::uint32_t kModel = 0x2B030;
inline constexpr const char* kPhotoshop = "b230b36c-c624-40e3-a120-5486fdf4df0e";
inline constexpr const char* kChrome = "26f0bda7-7562-4c58-8a25-ddb00e9ebabd";
inline constexpr const char* kZoom = "3a1386c9-926f-4e5a-97b9-7d500db06f51";

class Catalogue : public ::testing::Test {
 protected:
  // The sink is process-wide and captures this fixture, so the destructor must replace it; left in
  // place, a later logged line would be pushed into a destroyed vector.
  Catalogue() {
    prefpane::setPaneLogSink([this](const std::string&, unsigned, const std::string& line) { log.push_back(line); });
    questionMark.fill(Qt::magenta);
    programIcon.fill(Qt::cyan);
    fileIcon.fill(Qt::yellow);
  }
  ~Catalogue() override { prefpane::setPaneLogSink({}); }

  // The callbacks hold a pointer to the fixture, so a context must not be used after the test
  // ends.
  TourPluginCatalogueContext context(bool readerRule = false) {
    TourPluginCatalogueContext c;
    c.tag = readerRule ? "VantorOnboardingViewController" : "X_2B030OnboardingViewController";
    c.deviceModelId = kModel;
    c.deviceUnitId = 7;
    c.acrobatReaderRule = readerRule;
    c.icons.imageFile = [this](const std::string& path) -> std::optional<QImage> {
      if (path.find("withfile") != std::string::npos) return fileIcon;
      return std::nullopt;
    };
    c.icons.programIcon = [this](const std::string& path) -> std::optional<QImage> {
      // A find result of 0 means a prefix: /usr/bin/editor gets the program icon,
      // /opt/usr/bin/editor gets none.
      if (path.find("/usr/bin/") == 0) return programIcon;
      return std::nullopt;
    };
    c.icons.questionMark = [this]() -> std::optional<QImage> {
      if (!hasQuestionMark) return std::nullopt;
      return questionMark;
    };
    c.pluginAlreadyInstalled = [this](const std::string& app, const std::optional<std::string>& publisher) {
      existing.push_back({app, publisher});
    };
    return c;
  }
  // Each call makes a new catalogue, while the agent's recorded requests and the log keep growing
  // from one call to the next.
  std::optional<TourPluginList> build(bool readerRule = false) {
    return TourPluginCatalogue(context(readerRule)).pluginsToScanFor(*agent);
  }
  static std::vector<std::string> guids(const TourPluginList& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r->pluginGUID());
    return out;
  }
  static std::vector<std::string> names(const TourPluginList& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r->friendlyName());
    return out;
  }
  // Counts whole-line matches; a line that merely contains the text is not counted.
  int logged(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

  std::shared_ptr<ScriptedTourAgent> agent = std::make_shared<ScriptedTourAgent>();
  std::vector<std::string> log;
  std::vector<std::pair<std::string, std::optional<std::string>>> existing;
  QImage questionMark{2, 2, QImage::Format_ARGB32}, programIcon{3, 3, QImage::Format_ARGB32},
      fileIcon{5, 5, QImage::Format_ARGB32};
  bool hasQuestionMark = true;
};

}  // namespace onboarder::tours::testing
