#pragma once
// The guided tours of the device families that offer application profiles and plug-ins:
// one row per tour class, with what sets the tours apart (picture, names, session tag,
// spinner, the order of the activation's steps). The seven device tours are one class
// (DeviceOnboardingViewController) driven by these rows; the pages and the window find a
// tour by the class name of its row.

#include <cstdint>
#include <optional>
#include <string>

namespace onboarder::tours {

// Which number goes into the picture's name.
enum class PictureIndex {
  kNone,         // the name is used as it stands
  kExtendedId,   // the extended model id
  kColourRuleA,  // 0, 1, 2 as they are, else modulo 3
  kColourRuleB,  // 0, 1, 2 as they are, below 128 modulo 3, from 128 up the low seven bits
};

// What fills the searching line's format.
enum class SearchingName {
  kFixed,            // the model's display name of the row
  kConnectedDevice,  // the name of the connected device, as the agent reports it
};

// How a row of the found applications shows its application's icon.
enum class ListIcon {
  kPlain,               // as it is
  kDarkenedWhenGreyed,  // greyed rows: a darkened copy
  kTintedDarkenedWhenGreyed,  // shown after the check box is set; greyed rows: a darkened copy
};

struct DeviceTourRow {
  const char* className;
  std::uint32_t modelId;
  const char* pageClassName;  // the device page that opens the tour
  const char* nibName;        // the page set the tour is built from (shared by sibling models)
  const char* sessionTag;     // the presentation's info while the tour shows it
  const char* picturePattern;
  PictureIndex pictureIndex;
  SearchingName searchingName;
  const char* fixedName;     // kFixed only
  const char* deviceName;    // the dismissal record's "deviceName"
  bool logsModelIdToSystemLog;
  bool pictureBeforeSearchingLine;
  std::optional<double> spinnerLineWidth;  // none: the page set's own width
  bool hidesPictureOnListPage;             // states 3 to 8: picture hidden, texts shown
  std::uint32_t installModelId;            // the model id the install requests carry
  ListIcon listIcon;
  bool reportsInstallFailures;             // failure analytics per failed plug-in
  const char* troubleshootingKey;          // the failure page's text (brand token replaced)
};

// Every device tour, in the order of the family's list.
const DeviceTourRow* deviceTourRows(std::size_t* count);
// The row of a tour class, or of a model; null for none.
const DeviceTourRow* deviceTourRowForClassName(const std::string& className);
const DeviceTourRow* deviceTourRowForModelId(std::uint32_t modelId);

std::uint32_t colourIndexRuleA(std::uint32_t extendedId);
std::uint32_t colourIndexRuleB(std::uint32_t extendedId);
// The resource name of the device picture of the row for that extended id.
std::string devicePictureName(const DeviceTourRow& row, std::uint32_t extendedId);

// The keys of the list page's texts that the application scan chooses.
struct TourListTexts {
  const char* noAppsDescription;     // nothing found, nothing installed
  const char* noAppsButton;
  const char* selectDescription;     // every counted record found, or found and existing
  const char* remainingDescription;  // records left that are neither
  const char* foundPlural;           // the counted title's formats
  const char* foundSingle;
};
inline constexpr TourListTexts kDialTourListTexts = {
    "SEEMS_NO_OPTIMIZED_APPS_INSTALLED", "CONTINUE_BUTTON_TITLE", "CLICK_INSTALL_PROFILES_TO_INSTALL",
    "SOME_OPTIMIZED_APPS_NOT_INSTALLED", "FOUND_OPTIMIZED_APPS",  "FOUND_OPTIMIZED_APP"};
inline constexpr TourListTexts kDeviceTourListTexts = {
    "NO_OPTIMIZED_APPS_INSTALLED",   "CONTINUE_WITHOUT_INSTALLING",     "SELECT_THE_ONES_YOU_WANT_TO_INSTALL",
    "REMAINING_APPS_NOT_INSTALLED", "FOUND_PREDEFINED_OPTIMIZED_APPS", "FOUND_PREDEFINED_OPTIMIZED_APP"};

// The dial keyboard's tour.
inline constexpr const char* kVantorTourClassName = "VantorOnboardingViewController";
inline constexpr std::uint32_t kVantorModelId = 0x6B350;
inline constexpr const char* kVantorSessionTag = "MIRELLE_OB_SESSION";
inline constexpr const char* kVantorPluginSessionTag = "PLUGIN_OB_SESSION";
inline constexpr const char* kVantorPicture = "XX_6b350";
// Its row (its tutorials are sheets of their own, it keeps no dismissal record), and
// whether a row is it.
const DeviceTourRow& dialTourRow();
bool isDialTour(const DeviceTourRow& row);

}  // namespace onboarder::tours
