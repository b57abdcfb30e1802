/*
 * Shows the options of a plug-in's configurable tool as check boxes and does not let the last
 * ticked one be cleared. populateContents finds the plug-in through the profile path, reads its
 * tools.json, merges in the stored choice, the translations and the pictures, and defers the
 * building of the boxes to reloadTable. A click runs checked, which changes options_ at once and
 * stores, announces and redraws in a deferred step. solo_ is derived from options_, so
 * determineSoloCheckbox has to run after enabled flags change and before reloadTable.
 */
#include "Mac/PreferencePane/Assignment/Editors/CustomizableTaskListAssignmentViewController.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <filesystem>
#include <stdexcept>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Assignment/AssignmentKeys.h"
#include "Mac/PreferencePane/Assignment/AssignmentPage.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindow.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {
constexpr int kWidth = 300;
// The dial's rotation task whose tool options the Lightroom plug-in offers.
constexpr std::uint32_t kLightroomRotateTask = 615;

// Plug-in GUID -> language -> text id -> text; one language per plug-in.
std::map<std::string, std::pair<std::string, std::map<std::string, std::string>>>& translations() {
  // One cache for all editors in the process; it outlives each of them and is emptied by
  // clearTranslations.
  static std::map<std::string, std::pair<std::string, std::map<std::string, std::string>>> cache;
  return cache;
}

std::string stringOf(const plist::Value& record, const char* key) {
  const plist::Value* v = record.get(key);
  // A missing key and a value that is no string both give the empty string, so callers need to
  // test for empty only.
  return v && v->asString() ? *v->asString() : std::string();
}

// A picture's file name in the plug-in's gallery: a name, never a path.
bool isPlainFileName(const std::string& name) {
  // "star.png" passes; "a/star.png" is refused, and so is "a..b.png", since two dots in a row are
  // refused anywhere in the name.
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}
}  // namespace

CustomizableTaskListAssignmentViewController::CustomizableTaskListAssignmentViewController(
    std::shared_ptr<PrefDeviceModel>, std::int32_t controlId, std::shared_ptr<PluginFiles> files,
    const PluginLocalizedStringReader& texts, corv::QBAnalytics* analytics)
    : controlId_(controlId), files_(std::move(files)), texts_(texts), analytics_(analytics) {
  // The other methods use files_ without a null check, so a missing one is refused here.
  if (!files_) throw std::invalid_argument("a task list editor needs the plug-in files");
  // The constructor is given no delegate, so the page and the window are looked up at each call
  // rather than now.
  profilePath_ = [this] {
    const AssignmentPage* page = shownPage();
    return page ? page->configuredProfilePath() : std::string();
  };
  notifications_ = [this] {
    const AssignmentWindow* window = delegate_ ? delegate_->window() : nullptr;
    return window ? window->notificationCenter() : nullptr;
  };
  // Read once, from the primary screen; it decides whether populateContents tries the double-size
  // pictures first.
  retina_ = qApp && QGuiApplication::primaryScreen() && QGuiApplication::primaryScreen()->devicePixelRatio() > 1;
  view_ = new QWidget;
  view_->setObjectName("CustomizableTaskListAssignmentView");
  view_->resize(kWidth, 360);
  footer_ = new QLabel(view_);
  footer_->setObjectName("footer");
  footer_->setWordWrap(true);
}

CustomizableTaskListAssignmentViewController::~CustomizableTaskListAssignmentViewController() { delete view_.data(); }

void CustomizableTaskListAssignmentViewController::clearTranslations() { translations().clear(); }

// No value when there is no profile path or the plug-in files cannot be reached; the callers then
// skip their plug-in work.
std::optional<std::string> CustomizableTaskListAssignmentViewController::pluginGUID() const {
  const std::string path = profilePath_ ? profilePath_() : std::string();
  if (path.empty() || !files_->reachable()) return std::nullopt;
  return files_->pluginGUIDForApplicationPath(path);
}

// Returns the text itself when no translation table can be had, but an empty string when the table
// lacks that id. populateContents relies on the difference only to fall back: an empty result
// makes it show the untranslated name.
std::string CustomizableTaskListAssignmentViewController::translateStringForPlugin(const std::string& text,
                                                                                   const std::string& guid) const {
  if (text.empty() || guid.empty()) return text;
  std::string language = texts_.language();
  if (language.empty()) language = "en";
  auto& cache = translations();
  // A table in another language does not count as a hit; the file is then read and the plug-in's
  // entry replaced, so switching languages needs no clearing.
  if (const auto cached = cache.find(guid); cached != cache.end() && cached->second.first == language &&
                                            !cached->second.second.empty()) {
    const auto entry = cached->second.second.find(text);
    return entry == cached->second.second.end() ? std::string() : entry->second;
  }
  // A GUID that is no UUID names no folder of language files.
  if (!PluginFiles::isPluginGUID(guid)) return text;
  const std::optional<std::string> folder = files_->languagesFolder(guid);
  if (!folder) return text;
  const std::optional<plist::Value> file = PluginFiles::readJsonFile(std::filesystem::path(*folder) / (language + ".json"));
  const plist::Value* records = file ? file->get("LocalizedStrings") : nullptr;
  // Failures are not cached, so the next call tries the file again.
  if (!records || !records->asArray() || records->asArray()->empty()) return text;
  std::map<std::string, std::string> table;
  // When an id occurs twice the later record wins. Records without an id land under the empty key,
  // which is not looked up because empty texts return at the top.
  for (const plist::Value& record : *records->asArray()) table[stringOf(record, "ID")] = stringOf(record, "value");
  cache[guid] = {language, table};
  const auto entry = table.find(text);
  return entry == table.end() ? std::string() : entry->second;
}

// Walks down the preferences one key at a time and gives null as soon as a step is missing or is
// no dictionary. The result points into the delegate's preferences, so setting a value in it
// changes them in place. The path contains toolName_, which populateContents must have set before.
plist::Dictionary* CustomizableTaskListAssignmentViewController::storedChoice() {
  plist::Value* at = delegate_ ? delegate_->preferences().get(kAssignmentKeyControlIDPreferences) : nullptr;
  for (const std::string& key : {std::string("rotate"), std::string(kAssignmentKeyAssignmentData), taskKeyOfTaskId(kTaskId),
                                 toolName_, std::string("toolOptions")})
    at = at && at->isDict() ? at->get(key) : nullptr;
  return at ? at->asDict() : nullptr;
}

void CustomizableTaskListAssignmentViewController::populateContents() {
  const std::optional<std::string> guid = pluginGUID();
  if (!guid) return;
  const std::optional<std::string> manifest =
      files_->manifestPath(kDialKeyboard, "tools.json", *guid);
  std::optional<plist::Value> json = manifest ? PluginFiles::readJsonFile(*manifest) : std::nullopt;
  const plist::Value* tools = json ? json->get("tools") : nullptr;
  if (!tools || !tools->asArray()) return;
  // Cleared only once a list of tools has been read; the returns above leave the earlier options
  // as they were.
  options_.clear();
  for (const plist::Value& tool : *tools->asArray()) {
    const plist::Value* configurable = tool.get("configurable");
    // The first tool marked configurable supplies the options and ends the search; later ones are
    // not looked at.
    if (!configurable || !configurable->readBool().value_or(false)) continue;
    toolName_ = stringOf(tool, "name");
    if (const plist::Value* list = tool.get("tool_options"); list && list->asArray()) options_ = *list->asArray();
    break;
  }
  // Has to come after the loop, since the path to the stored choice includes the tool's name.
  const plist::Dictionary* stored = storedChoice();
  // The gallery lies beside the manifest's folder: a manifest at P/x/tools.json gives P/Gallery.
  const std::filesystem::path gallery = std::filesystem::path(*manifest).parent_path().parent_path() / "Gallery";
  pictures_.clear();
  for (plist::Value& option : options_) {
    if (!option.isDict()) continue;
    std::string name = stringOf(option, "name");
    const std::string shown = name.empty() ? "Unknown" : name;
    std::string text = translateStringForPlugin(shown, *guid);
    // For an option "Brush" whose id is not in the table the translation is empty and the label
    // stays "Brush".
    option.set("localized_name", text.empty() ? shown : text);
    // With no stored choice each option starts disabled.
    option.set("enabled", stored && stored->getBool(name));
    const std::string image = stringOf(option, "image_file_path");
    if (name.empty() || !isPlainFileName(image)) continue;
    const std::filesystem::path file(image);
    const std::string base = file.stem().string(), ext = file.extension().string();
    std::vector<std::filesystem::path> tries;
    if (retina_) tries.push_back(gallery / (base + "_white@2x" + ext));
    tries.push_back(gallery / (base + "_white" + ext));
    for (const auto& candidate : tries)
      if (!QImage(QString::fromStdString(candidate.string())).isNull()) {
        pictures_[name] = candidate.string();
        break;
      }
  }
  determineSoloCheckbox();
  QPointer<CustomizableTaskListAssignmentViewController> self(this);
  // The editor may be destroyed before this runs, hence the guarded pointer. With no options
  // neither the table nor an update follows.
  corv::ui::performLater(this, [self] {
    if (!self || self->options_.empty()) return;
    self->reloadTable();
    if (self->delegate_) self->delegate_->settingsUpdated();
  });
}

// Sets solo_ to the index of the single enabled option, or to nothing when none or several are
// enabled: off, on, off gives 1, while on, on, off gives nothing.
void CustomizableTaskListAssignmentViewController::determineSoloCheckbox() {
  solo_.reset();
  bool seen = false;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    const plist::Value* enabled = options_[i].get("enabled");
    if (!enabled || !enabled->boolOr(false)) continue;
    if (seen) {
      solo_.reset();
      return;
    }
    seen = true;
    solo_ = i;
  }
}

void CustomizableTaskListAssignmentViewController::reloadTable() {
  // Deletes the boxes at once, so this must not run inside a box's own clicked signal; checked
  // defers it for that reason.
  for (const auto& box : boxes_) delete box.data();
  boxes_.clear();
  int y = 0;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    const plist::Value& option = options_[i];
    const std::string name = stringOf(option, "name");
    if (name.empty()) {
      // An option without a name gets an empty entry and a blank row, which keeps the indexes of
      // boxes_ equal to those of options_.
      boxes_.emplace_back();
      y += static_cast<int>(kOptionRowHeight);
      continue;
    }
    auto* box = new QCheckBox(QString::fromStdString(stringOf(option, "localized_name")), view_);
    box->setObjectName(QString::fromStdString(name));
    box->setChecked(option.get("enabled") && option.get("enabled")->boolOr(false));
    // The only enabled option is greyed out so that it cannot be cleared. An empty solo_ differs
    // from every index and leaves all boxes usable.
    box->setEnabled(solo_ != i);
    if (const auto picture = pictures_.find(name); picture != pictures_.end())
      box->setIcon(QIcon(QString::fromStdString(picture->second)));
    box->setGeometry(8, y, kWidth - 16, static_cast<int>(kOptionRowHeight));
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    box->show();
    QObject::connect(box, &QCheckBox::clicked, this, [this, box] { checked(box); });
    boxes_.emplace_back(box);
    y += static_cast<int>(kOptionRowHeight);
  }
  footer_->setGeometry(8, y, kWidth - 16, static_cast<int>(kFooterRowHeight));
}

void CustomizableTaskListAssignmentViewController::checked(QCheckBox* box) {
  if (!box || box->text().isEmpty()) return;
  // The object name holds the option's untranslated name, which is the key in options_ and in the
  // preferences; the label is only a fallback.
  const std::string name = box->objectName().isEmpty() ? box->text().toStdString() : box->objectName().toStdString();
  plist::Value* option = nullptr;
  for (plist::Value& o : options_)
    if (stringOf(o, "name") == name) {
      option = &o;
      break;
    }
  if (!option) return;
  option->set("enabled", box->isChecked());
  determineSoloCheckbox();
  QPointer<CustomizableTaskListAssignmentViewController> self(this);
  // Deferred because reloadTable deletes the box whose signal is still being delivered.
  corv::ui::performLater(this, [self] {
    if (!self) return;
    // Looked up again here rather than carried over from the click, and written for all options,
    // not just the changed one.
    if (plist::Dictionary* stored = self->storedChoice())
      for (const plist::Value& o : self->options_)
        stored->set(stringOf(o, "name"), o.get("enabled") && o.get("enabled")->boolOr(false));
    self->updateSettings();
    self->reloadTable();
  });
}

// Tells the delegate first, then posts the profile path as a notification, then has the plug-in
// reloaded. Without a profile path only the delegate is told.
void CustomizableTaskListAssignmentViewController::updateSettings() {
  if (delegate_) delegate_->settingsUpdated();
  const std::string path = profilePath_ ? profilePath_() : std::string();
  if (path.empty()) return;
  if (ipc::NotificationCenter* center = notifications_ ? notifications_() : nullptr)
    center->post(kToolOptionsChangedNotification, {}, plist::Dictionary{{kDaemonKeyProfilePath, path}});
  if (const std::optional<std::string> guid = pluginGUID()) files_->reloadPlugin(*guid, kDialKeyboard, path);
}

void CustomizableTaskListAssignmentViewController::popupIsClosing() {
  const std::optional<std::string> guid = pluginGUID();
  if (!guid || *guid != kLightroomPlugin) return;
  std::vector<std::pair<std::string, bool>> report;
  for (const plist::Value& option : options_) {
    const std::string name = stringOf(option, "name");
    // One unnamed option drops the whole report, and report_ keeps its former content.
    if (name.empty()) return;
    report.emplace_back(name, option.get("enabled") && option.get("enabled")->boolOr(false));
  }
  report_ = report;
  plist::Array toolOptions;
  for (const auto& [name, enabled] : report)
    toolOptions.push_back(plist::Value(plist::Dictionary{{"name", plist::Value(name)}, {"enabled", plist::Value(enabled)}}));
  const AssignmentPage* page = shownPage();
  // Without a shown page both model ids are given as 0.
  WindowAnalytics::record(analytics_, "vantor_lightroom_contextual rotate", [&](corv::QBAnalytics& analytics) {
    analytics.lightroomContextualSettingsChangedForTaskProductExtended(
        plist::Value(std::move(toolOptions)), kLightroomRotateTask, page ? page->modelId() : 0,
        page ? page->extendedModelId() : 0);
  });
}

AssignmentPage* CustomizableTaskListAssignmentViewController::shownPage() const {
  const AssignmentWindow* window = delegate_ ? delegate_->window() : nullptr;
  return window ? window->currentAssignmentPage() : nullptr;
}

// Knows only pictures that loaded during the last populateContents, by the option's untranslated
// name.
std::optional<std::string> CustomizableTaskListAssignmentViewController::pictureFile(const std::string& option) const {
  const auto it = pictures_.find(option);
  return it == pictures_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

AssignmentOptionsEditorClass CustomizableTaskListAssignmentViewController::editorClass() {
  AssignmentOptionsEditorClass editor;
  editor.create = [](std::shared_ptr<PrefDeviceModel> model,
                     std::int32_t controlId,
                     const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    // Each editor gets its own plug-in files object over the window's link, while the text reader
    // and the analytics object are the window's shared ones.
    return std::make_unique<CustomizableTaskListAssignmentViewController>(std::move(model), controlId,
                                                                          std::make_shared<AgentPluginFiles>(services.link),
                                                                          services.pluginTexts, services.analytics);
  };
  return editor;
}

}  // namespace prefpane
