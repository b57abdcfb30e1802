#include "Mac/PreferencePane/Assignment/Editors/OpenActionViewController.h"

#include <QApplication>

#include "Platform/desktop/DesktopEntry.h"
#include "Mac/CorvUIControls/Deferred.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/PreferencePane/Assignment/Editors/KeystrokeEditorParts.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"

namespace prefpane {

namespace {
constexpr int kWidth = 260;
constexpr int kSide = 8;
constexpr int kFieldHeight = 28;
constexpr int kButtonWidth = 80;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace

const OpenActionViewController::Kind OpenActionViewController::kDocument{
    69, "OpenDocumentViewController", "OpenDocumentAssignmentView", "path", "EnterFileName", Panel::Files};
const OpenActionViewController::Kind OpenActionViewController::kFolder{
    70, "OpenFolderViewController", "OpenFolderAssignmentView", "path", "EnterFolderName", Panel::Folders};
const OpenActionViewController::Kind OpenActionViewController::kWebpage{
    71, "OpenWebpageViewController", "OpenWebpageAssignmentView", "URL", "EnterURL", Panel::None};
const OpenActionViewController::Kind OpenActionViewController::kApplication{
    607, "OpenApplicationViewController", "OpenApplicationAssignmentView", "path", "EnterApplicationName",
    Panel::Applications};

OpenActionViewController::OpenActionViewController(const Kind& kind, std::shared_ptr<PrefDeviceModel> model,
                                                   std::int32_t controlId, const PaneResources& resources,
                                                   runloop::RunLoop& loop)
    : kind_(kind), resources_(resources), loop_(loop) {
  if (model) devicePid_ = model->modelId;
  paneLog(kind.className, 3, "[%s initWithNibName] - control ID: %d", kind.className, controlId);
  view_ = new QWidget;
  view_->setObjectName(kind.viewName);
  field_ = new QLineEdit(view_);
  field_->setObjectName("pathEntryTextFieldOutlet");
  const int fieldWidth = kWidth - 2 * kSide - (kind.panel == Panel::None ? 0 : kButtonWidth + kSide);
  field_->setGeometry(kSide, 12, fieldWidth, kFieldHeight);
  // Return neither adds a line nor ends the editing.
  QObject::connect(field_, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
  if (kind.panel != Panel::None) {
    browse_ = new QPushButton(QString::fromStdString(resources.XlocalizedStringForKey("Browse")), view_);
    browse_->setObjectName("browseButton");
    browse_->setGeometry(kWidth - kSide - kButtonWidth, 12, kButtonWidth, kFieldHeight);
    QObject::connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
  }
  view_->resize(kWidth, 12 + kFieldHeight + 12);
}

OpenActionViewController::~OpenActionViewController() {
  killTextChangerTimer();
  delete panel_.data();
  delete view_.data();
}

void OpenActionViewController::populateContents() {
  if (!delegate_) return;
  bool seeded = false;
  const auto stored =
      delegate_->readControlIDPreferencesAssignmentDataForTaskForKeySettingsUpdated(kind_.taskId, kind_.keyName, seeded);
  prompt_ = resources_.XlocalizedStringForKey(kind_.promptKey);
  const std::string value = stored && stored->asString() ? *stored->asString() : std::string();
  if (value.empty()) field_->setPlaceholderText(QString::fromStdString(prompt_));
  field_->setText(QString::fromStdString(value));
  keystrokeparts::paintBackground(field_, CorvaneAdditions::ostrelDarkGray());
  QPointer<QLineEdit> field = field_;
  corv::ui::performLater(this, [field] {
    if (field) field->selectAll();
  });
  if (seeded) delegate_->settingsUpdated();
}

void OpenActionViewController::updateSettings() {
  if (!field_) return;
  std::string text = trimmed(field_->text().toStdString());
  if (text == prompt_) text.clear();
  if (!delegate_) return;
  delegate_->setControlIDPreferencesAssignmentDataForTaskForKeyWithValue(kind_.taskId, kind_.keyName, text);
  delegate_->settingsUpdated();
}

void OpenActionViewController::controlTextDidChange() {
  killTextChangerTimer();
  textChangeTimer_ = keystrokeparts::startOneShot(loop_, this, kSaveDelay, [this] { updateSettings(); });
}

void OpenActionViewController::killTextChangerTimer() {
  if (textChangeTimer_) textChangeTimer_->cancel();
  textChangeTimer_.reset();
}

void OpenActionViewController::deInit() {
  killTextChangerTimer();
  updateSettings();
}

std::filesystem::path OpenActionViewController::applicationsFolder() {
  for (const auto& folder : corv::DesktopEntryDirectories::fromEnvironment().dataDirectories) {
    std::error_code error;
    if (std::filesystem::is_directory(folder / "applications", error)) return folder / "applications";
  }
  return {};
}

void OpenActionViewController::browse() {
  if (panel_) return;
  QWidget* window = QApplication::activeWindow() ? QApplication::activeWindow() : view_->window();
  auto* panel = new QFileDialog(window);
  panel_ = panel;
  panel->setObjectName("openPanel");
  panel->setWindowTitle(QString());
  panel->setSizeGripEnabled(true);
  panel->setFilter(panel->filter() & ~QDir::Hidden);
  panel->setFileMode(kind_.panel == Panel::Folders ? QFileDialog::Directory : QFileDialog::ExistingFile);
  if (kind_.panel == Panel::Folders) panel->setOption(QFileDialog::ShowDirsOnly);
  const std::filesystem::path typed(trimmed(field_->text().toStdString()));
  std::error_code error;
  // The panel's own default: the home folder (not the folder a panel visited last).
  panel->setDirectory(QDir::homePath());
  if (kind_.panel == Panel::Files && !typed.empty() && std::filesystem::exists(typed, error))
    panel->setDirectory(QString::fromStdString(typed.parent_path().string()));
  if (kind_.panel == Panel::Folders && !typed.empty() && std::filesystem::is_directory(typed, error))
    panel->setDirectory(QString::fromStdString(typed.string()));
  if (kind_.panel == Panel::Applications) {
    panel->setNameFilter("Applications (*.desktop)");
    panel->setDirectory(QString::fromStdString(applicationsFolder().string()));
  }
  panel->setWindowModality(Qt::WindowModal);
  if (delegate_) delegate_->setModal(true);
  QObject::connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) { picked(path); });
  QObject::connect(panel, &QFileDialog::finished, this, [this, panel] {
    if (delegate_) delegate_->setModal(false);
    panel->deleteLater();
  });
  panel->open();
}

void OpenActionViewController::picked(const QString& path) {
  if (kind_.panel == Panel::Applications && !corv::DesktopEntry::load(path.toStdString())) {
    paneLog(kind_.className, 0, "Selected file: %s is no application's desktop entry; not taken",
            path.toStdString().c_str());
    return;
  }
  paneLog(kind_.className, 3, "Selected %s: %s", kind_.panel == Panel::Folders ? "folder" : "file",
          path.toStdString().c_str());
  field_->setText(path);
  updateSettings();
}

std::optional<std::string> OpenActionViewController::customDescriptionTextForAssignmentData(const Kind& kind,
                                                                                           const plist::Value* data) {
  const plist::Value* value = data ? data->get(kind.keyName) : nullptr;
  if (!value || !value->asString() || value->asString()->empty()) return std::nullopt;
  if (kind.panel == Panel::None) return *value->asString();
  std::filesystem::path path(*value->asString());
  if (!path.has_filename()) path = path.parent_path();
  return path.filename().string();
}

namespace {
template <class Editor>
AssignmentOptionsEditorClass openEditorClass(const OpenActionViewController::Kind& kind) {
  AssignmentOptionsEditorClass editor;
  editor.customDescriptionTextForAssignmentData = [&kind](const plist::Value* data, const corv::ui::UIStrings&,
                                                         const PaneResources&) {
    return OpenActionViewController::customDescriptionTextForAssignmentData(kind, data);
  };
  // A task that opens nothing does nothing: it needs its target.
  editor.assignmentDataIsComplete = [&kind](const plist::Value* data) {
    const plist::Value* target = data ? data->get(kind.keyName) : nullptr;
    return target && target->asString() && !trimmed(*target->asString()).empty();
  };
  editor.create = [](std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                     const EditorServices& services) -> std::unique_ptr<AssignmentOptionsControllerFactoryProtocol> {
    return std::make_unique<Editor>(std::move(model), controlId, services.resources, services.loop);
  };
  return editor;
}
}  // namespace

AssignmentOptionsEditorClass openDocumentEditorClass() {
  return openEditorClass<OpenDocumentViewController>(OpenActionViewController::kDocument);
}
AssignmentOptionsEditorClass openFolderEditorClass() {
  return openEditorClass<OpenFolderViewController>(OpenActionViewController::kFolder);
}
AssignmentOptionsEditorClass openWebpageEditorClass() {
  return openEditorClass<OpenWebpageViewController>(OpenActionViewController::kWebpage);
}
AssignmentOptionsEditorClass openApplicationEditorClass() {
  return openEditorClass<OpenApplicationViewController>(OpenActionViewController::kApplication);
}

}  // namespace prefpane
