// The open-target editors on a host of the tests' own: what a typed target stores and
// when, the open panel (where it starts, a pick, the modal state) and the description of
// a stored target.

#include <gtest/gtest.h>

#include <QTest>

#include <fstream>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Assignment/Editors/OpenActionViewController.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

using Kind = OpenActionViewController::Kind;

// Builds an editor of the wanted kind on a host, acts on its text field or its file dialog, and
// reads what the host then holds under the kind's task id. Typed text gets there through a delay
// on the host's loop or through deInit(), a picked file through the dialog's signals. The editor
// keeps using the host as its delegate, so each test declares the host first and lets it outlive
// the editor.
std::unique_ptr<OpenActionViewController> make(const Kind& kind, EditorHost& host) {
  auto editor = std::make_unique<OpenActionViewController>(kind, std::make_shared<PrefDeviceModel>(), 0x53,
                                                           keylessResources(), host.loop);
  editor->setDelegate(&host);
  editor->populateContents();
  return editor;
}

TEST(OpenActionEditors, ATypedTargetIsStoredTrimmedAfterHalfASecondOrAtTheClose) {
  struct Case {
    const char* name;
    const Kind& kind;
    QString typed;
    bool closeEarly;
    std::string stored;
  };
  const Case cases[] = {
      {"a web page, trimmed", OpenActionViewController::kWebpage, "  https://example.test/a  ", false,
       "https://example.test/a"},
      {"a document, closed within half a second", OpenActionViewController::kDocument, "/tmp/notes.txt", true,
       "/tmp/notes.txt"},
      {"the prompt itself", OpenActionViewController::kFolder, "EnterFolderName", false, ""},
      {"nothing", OpenActionViewController::kApplication, "   ", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHost host;
    auto editor = make(c.kind, host);
    // populateContents() in make() has already caused this update, so the typed target must
    // account for exactly one more.
    EXPECT_EQ(host.updates, 1) << "the data was made";
    QLineEdit* field = editor->pathEntryTextFieldOutlet();
    EXPECT_EQ(field->placeholderText().toStdString(), editor->enterNamePrompt());
    field->setFocus();
    for (const QChar ch : c.typed) QTest::keyClick(field, ch.toLatin1());
    QTest::keyClick(field, Qt::Key_Return);
    // Return does not cut the wait short: at 499 ms there is still nothing stored, and the one
    // millisecond below completes the 500.
    host.loop.advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(host.dataOf(c.kind.taskId, nullptr).contains(c.kind.keyName)) << "not before half a second";
    if (c.closeEarly)
      editor->deInit();
    else
      host.loop.advance(std::chrono::milliseconds(1));
    // The default tells an empty target from a missing key: the prompt typed as text and a field
    // of blanks both store "", not nothing.
    EXPECT_EQ(host.dataOf(c.kind.taskId, nullptr).getString(c.kind.keyName, "<none>"), c.stored);
    // One update for the whole text, however many keys were pressed.
    EXPECT_EQ(host.updates, 2);
  }
}

TEST(OpenActionEditors, TheFolderPanelStartsInTheTypedFolderOnlyWhenItExists) {
  corv::testing::TempDir folder;
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // editor looks at it.
  std::ofstream(folder / "file.txt") << "x";
  struct Case {
    std::string typed;
    bool startsThere;
  };
  // An existing path is not enough: file.txt exists but is no folder, so the panel must not start
  // in the temporary folder for it.
  for (const Case& c : {Case{folder.path().string(), true}, Case{(folder / "file.txt").string(), false},
                        Case{(folder / "missing").string(), false}}) {
    SCOPED_TRACE(c.typed);
    EditorHost host;
    // Declared before the editor and so destroyed after it. A Qt parent deletes the children it
    // still has, and the editor should be gone by then.
    QWidget window;
    auto editor = make(OpenActionViewController::kFolder, host);
    editor->view()->setParent(&window);
    window.show();
    editor->pathEntryTextFieldOutlet()->setText(QString::fromStdString(c.typed));
    editor->browse();
    QFileDialog* panel = editor->openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(host.modals, std::vector<bool>{true});
    // Compares two booleans, so for the other rows it only rules this folder out and leaves open
    // where the panel starts instead.
    EXPECT_EQ(panel->directory().absolutePath().toStdString() == folder.path().string(), c.startsThere);
    panel->reject();
    // The modal state is reported in pairs, true at the opening and false at the end, also when
    // the panel is cancelled.
    EXPECT_EQ(host.modals, (std::vector<bool>{true, false}));
    EXPECT_FALSE(host.dataOf(70, nullptr).contains("path")) << "a cancelled panel stores nothing";
  }
}

TEST(OpenActionEditors, APickedApplicationMustBeADesktopEntry) {
  corv::testing::TempDir folder;
  std::ofstream(folder / "editor.desktop") << "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n";
  std::ofstream(folder / "notes.txt") << "not an entry";
  struct Case {
    const char* file;
    std::string stored;
  };
  for (const Case& c : {Case{"editor.desktop", (folder / "editor.desktop").string()}, Case{"notes.txt", "<none>"}}) {
    SCOPED_TRACE(c.file);
    EditorHost host;
    QWidget window;
    auto editor = make(OpenActionViewController::kApplication, host);
    editor->view()->setParent(&window);
    window.show();
    editor->browse();
    ASSERT_NE(editor->openPanel(), nullptr);
    // Nothing is selected in the dialog itself, so the signal is sent by hand. The panel must
    // still exist afterwards, as the next line asks for it again.
    emit editor->openPanel()->fileSelected(QString::fromStdString((folder / c.file).string()));
    // done() is protected in QFileDialog but public in QDialog, hence the cast; being virtual, the
    // dialog's own version still runs.
    static_cast<QDialog*>(editor->openPanel())->done(QDialog::Accepted);
    EXPECT_EQ(host.dataOf(607, nullptr).getString("path", "<none>"), c.stored);
  }
}

TEST(OpenActionEditors, DescriptionsNameTheTarget) {
  struct Case {
    const Kind& kind;
    plist::Value data;
    std::optional<std::string> text;
  };
  // Paths are cut to their last part, with a closing slash ignored, so "/home/user/Projects/"
  // gives "Projects". A web address is kept whole, and an empty target has no description, just
  // like missing data below.
  const Case cases[] = {
      {OpenActionViewController::kApplication, plist::Value::dict({{"path", "/usr/share/applications/editor.desktop"}}),
       "editor.desktop"},
      {OpenActionViewController::kFolder, plist::Value::dict({{"path", "/home/user/Projects/"}}), "Projects"},
      {OpenActionViewController::kWebpage, plist::Value::dict({{"URL", "https://example.test"}}), "https://example.test"},
      {OpenActionViewController::kDocument, plist::Value::dict({{"path", ""}}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.className);
    EXPECT_EQ(OpenActionViewController::customDescriptionTextForAssignmentData(c.kind, &c.data), c.text);
  }
  EXPECT_EQ(OpenActionViewController::customDescriptionTextForAssignmentData(OpenActionViewController::kDocument, nullptr),
            std::nullopt);
}

}  // namespace
}  // namespace prefpane::testing
