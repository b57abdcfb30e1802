#pragma once
// A tour's plug-in catalogue: built row by row from the agent's plug-in profile rows for
// the device's model (the agent also says whether the application is here and whether the
// device has its profile), then ordered and searched. The dial keyboard's tour adds the
// Acrobat Reader rule while building and prunes to the plug-ins that have tutorials.
//
// May call: the agent (TourAgentCalls), the icon sources, the analytics. Main thread.

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Mac/PreferencePane/Onboarding/Tours/TourAgent.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourPluginEntry.h"

namespace onboarder::tours {

// Where a record's picture comes from, in this order.
struct TourIconSource {
  std::function<std::optional<QImage>(const std::string& path)> imageFile;    // the row's "iconPath"
  std::function<std::optional<QImage>(const std::string& path)> programIcon;  // the program at "path", 32 x 32
  std::function<std::optional<QImage>()> questionMark;                         // the window's "questionMark"
};

inline constexpr const char* kOlderReaderPluginGUID = "131719d1-666b-4075-adab-7ab6b5255713";
inline constexpr const char* kNewerReaderPluginGUID = "59e03b2b-7628-40a5-ad44-c08afa27b1cc";

// The plug-ins whose application tutorials the dial keyboard's tour lists.
const std::set<std::string>& tutorialSetGUIDS();

struct TourPluginCatalogueContext {
  const char* tag = "OnboardingViewController";  // the tour's class name, for the log
  std::uint32_t deviceModelId = 0;
  std::uint32_t deviceUnitId = 0;
  bool acrobatReaderRule = false;  // the dial keyboard's tour
  TourIconSource icons;
  // The analytics of a plug-in whose profile is there already (application, publisher).
  std::function<void(const std::string& app, const std::optional<std::string>& publisher)> pluginAlreadyInstalled;
};

class TourPluginCatalogue {
 public:
  explicit TourPluginCatalogue(TourPluginCatalogueContext context);

  // A new catalogue from the agent; none when the agent cannot be reached.
  std::optional<TourPluginList> pluginsToScanFor(TourAgent& agent) const;

  // Found applications first, each group by name (case-sensitive); equal records keep their order.
  static TourPluginList sortPlugins(const TourPluginList& plugins);
  static std::optional<std::string> pluginGUIDFromAppBundleName(const std::optional<TourPluginList>& plugins,
                                                                const std::optional<std::string>& name);
  static std::optional<std::string> pluginGUIDFromAppBundleNameWithCrossCheckGUID(
      const std::optional<TourPluginList>& plugins, const std::string& name, const std::string& pluginGUID);
  // Only the records of the tutorial set, sorted.
  static TourPluginList prunePlugins(const TourPluginList& plugins);

 private:
  // The record of a row; none (logged) when one of its values is missing.
  std::optional<TourPluginEntry> makeRecord(const plist::Dictionary& row, bool found, bool existing) const;
  // Developer mode, or a white-listed record (or one without the verdict).
  bool admits(TourAgentCalls& calls, const TourPluginEntry& record) const;

  TourPluginCatalogueContext context_;
};

}  // namespace onboarder::tours
