#pragma once
// The option editors of the tasks that open something: a document (69, "path"), a folder
// (70, "path"), a web page (71, "URL") and an application (607, "path": its desktop entry).
// The target is typed, or picked in an open panel shown as a sheet over the window (not
// for web pages), and stored trimmed 0.5 s after the last change, after a pick and when
// the editor closes; a text equal to the prompt stores as the empty string. The task is
// complete only with a target: without one it is never assigned.

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Editors/OptionEditorBase.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class OpenActionViewController : public OptionEditorBase {
 public:
  static constexpr runloop::Duration kSaveDelay = std::chrono::milliseconds(500);
  enum class Panel { None, Files, Folders, Applications };
  struct Kind {
    std::int32_t taskId;
    const char* className;
    const char* viewName;
    const char* keyName;
    const char* promptKey;
    Panel panel;
  };
  static const Kind kDocument, kFolder, kWebpage, kApplication;

  // The editor's texts come from `resources`; a typed target is stored after a wait on
  // `loop`. Both outlive the editor.
  OpenActionViewController(const Kind& kind, std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId,
                           const PaneResources& resources, runloop::RunLoop& loop);
  ~OpenActionViewController() override;

  void populateContents() override;
  void deInit() override;

  void updateSettings();
  void controlTextDidChange();
  void killTextChangerTimer();
  // The browse button's action: the open panel as a sheet.
  void browse();

  QLineEdit* pathEntryTextFieldOutlet() const { return field_; }
  QPushButton* browseButton() const { return browse_; }
  QFileDialog* openPanel() const { return panel_; }
  const std::string& enterNamePrompt() const { return prompt_; }

  // The folders an application is picked from: "applications" in each data folder.
  static std::filesystem::path applicationsFolder();
  static std::optional<std::string> customDescriptionTextForAssignmentData(const Kind& kind, const plist::Value* data);

 private:
  void picked(const QString& path);

  const Kind& kind_;
  const PaneResources& resources_;
  runloop::RunLoop& loop_;
  std::uint32_t devicePid_ = 0;
  std::string prompt_;
  QPointer<QLineEdit> field_;
  QPointer<QPushButton> browse_;
  QPointer<QFileDialog> panel_;
  runloop::SourceRef textChangeTimer_;
};

template <const OpenActionViewController::Kind& K>
class OpenActionEditor final : public OpenActionViewController {
 public:
  OpenActionEditor(std::shared_ptr<PrefDeviceModel> model, std::int32_t controlId, const PaneResources& resources,
                   runloop::RunLoop& loop)
      : OpenActionViewController(K, std::move(model), controlId, resources, loop) {}
};
using OpenDocumentViewController = OpenActionEditor<OpenActionViewController::kDocument>;
using OpenFolderViewController = OpenActionEditor<OpenActionViewController::kFolder>;
using OpenWebpageViewController = OpenActionEditor<OpenActionViewController::kWebpage>;
using OpenApplicationViewController = OpenActionEditor<OpenActionViewController::kApplication>;

AssignmentOptionsEditorClass openDocumentEditorClass();
AssignmentOptionsEditorClass openFolderEditorClass();
AssignmentOptionsEditorClass openWebpageEditorClass();
AssignmentOptionsEditorClass openApplicationEditorClass();

}  // namespace prefpane
