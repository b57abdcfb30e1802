// The paste windows on the offscreen platform, driven by real clipboard session managers in
// one process: a paste of another computer's files into a folder that has their names
// asks in the file-replace window, whose answers reach the paste's coordinator; stalled
// pastes fill the paste-progress window, whose abort button stops the transfer.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPPasteLocation.h"
#include "Mac/Daemon/clipboard/tests/TwoComputersRig.h"
#include "Mac/Daemon/pastewindows/QBFileReplaceWindowController.h"
#include "Mac/Daemon/pastewindows/QBPasteTransferProgressWindowController.h"
#include "Mac/Daemon/pastewindows/TravexPasteSessionViews.h"
#include "Platform/clipboard/FileUriList.h"

namespace agent {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tp::testing::Computer;
using tp::testing::contentsOf;
using tp::testing::TwoComputers;

class FakePasteLocation : public tp::TPPasteLocation {
 public:
  std::optional<std::string> currentPasteLocation() override { return location; }
  std::optional<std::string> location;
};

// A computer whose session drives the paste windows, as the agent wires them.
struct WindowedComputer {
  WindowedComputer(tp::testing::Network& network, runloop::RunLoop& loop, const fs::path& dir,
                   tp::TPPasteLocation* pasteLocation) {
    computer = std::make_unique<Computer>(network, "host-c", loop, dir, pasteLocation,
                                          tp::TravexPasteboardServices::PasteReceived{},
                                          [this](tp::TravexPasteboardServices& services) { views.observe(services); });
    views.attach(computer->manager.get());
    QBFileReplaceWindowController::Environment environment;
    environment.pointerPosition = [this] { return pointer; };
    replace = QBFileReplaceWindowController::newFileReplaceWindowControllerWithSessionManager(views, environment, {});
    progress = QBPasteTransferProgressWindowController::newPasteTransferProgressWindowControllerWithSource(views);
  }
  ~WindowedComputer() {
    progress.reset();
    replace.reset();
    views.attach(nullptr);
  }
  std::string question() const { return replace->displayText()->text().toStdString(); }
  QPoint centre() const { return replace->window()->geometry().center(); }

  TravexPasteSessionViews views;
  std::unique_ptr<Computer> computer;
  QPoint pointer{400, 300};
  std::unique_ptr<QBFileReplaceWindowController> replace;
  std::unique_ptr<QBPasteTransferProgressWindowController> progress;
};

std::string questionAbout(const std::string& name) {
  return "An item named \"" + name +
         "\" already exists in this location. Do you want to replace it with the one you are pasting?";
}

class SessionWindows : public TwoComputers {
 protected:
  // A copies `names` (fresh files of their own) and the pointer moves to C.
  void copyFilesOnA(const std::vector<std::string>& names, const std::string& content) {
    const fs::path onA = dir / "on-a" / content;
    fs::create_directories(onA);
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      std::ofstream(onA / name) << content << " " << name;
      paths.push_back((onA / name).string());
    }
    a->board->copy({{"text/uri-list", clipboard::uriListFromPaths(paths)}});
    loop.advance(100ms);
    a->manager->sendClipboardHint("host-c");
    loop.runUntilIdle();
  }
  // C's file manager pastes the placeholders into `folder` and tells where it pasted.
  void pasteOnCInto(const fs::path& folder) {
    auto pasted = paste(*c->computer, "text/uri-list");
    settle({c->computer.get()});
    ASSERT_TRUE(pasted->data);
    for (const std::string& placeholder : clipboard::pathsFromUriList(*pasted->data))
      fs::copy(placeholder, folder / fs::path(placeholder).filename());
    fileManager.location = folder.string();
    loop.advance(200ms);
    settle({c->computer.get()});
  }
  // One tick of C's session, and what it set off.
  void tick() {
    loop.advance(100ms);
    settle({c->computer.get()});
  }
  static void existing(const fs::path& folder, const std::vector<std::string>& names) {
    fs::create_directories(folder);
    for (const std::string& name : names) std::ofstream(folder / name) << "old " << name;
  }

  void SetUp() override {
    TwoComputers::SetUp();
    c = std::make_unique<WindowedComputer>(network, loop, dir, &fileManager);
  }
  void TearDown() override {
    c.reset();
    TwoComputers::TearDown();
  }

  FakePasteLocation fileManager;
  std::unique_ptr<WindowedComputer> c;
};

TEST_F(SessionWindows, ThreeConflictsOfOnePasteAskAtOnePlaceAndTheAnswersReachThePaste) {
  const fs::path folder = dir / "Documents";
  existing(folder, {"one.txt", "two.txt", "three.txt"});
  copyFilesOnA({"one.txt", "two.txt", "three.txt"}, "new");
  EXPECT_FALSE(c->replace->window()->isVisible());
  ASSERT_NO_FATAL_FAILURE(pasteOnCInto(folder));

  ASSERT_TRUE(c->replace->window()->isVisible());
  EXPECT_EQ(c->question(), questionAbout("one.txt"));
  EXPECT_LE((c->centre() - c->pointer).manhattanLength(), 2);  // centred on the pointer
  const QPoint first = c->replace->window()->pos();

  c->pointer = {900, 700};  // the pointer moves on: the window of this paste stays
  c->replace->replaceButton()->click();
  tick();
  EXPECT_EQ(contentsOf(folder / "one.txt"), "new one.txt");
  ASSERT_TRUE(c->replace->window()->isVisible());
  EXPECT_EQ(c->question(), questionAbout("two.txt"));
  EXPECT_EQ(c->replace->window()->pos(), first);

  // The user moves the window; the paste's next question comes there.
  c->replace->window()->move(first + QPoint(120, -40));
  c->replace->keepBothButton()->click();
  tick();
  EXPECT_EQ(contentsOf(folder / "two.txt"), "old two.txt");
  EXPECT_EQ(contentsOf(folder / "two 2.txt"), "new two.txt");
  EXPECT_EQ(c->question(), questionAbout("three.txt"));
  EXPECT_EQ(c->replace->window()->pos(), first + QPoint(120, -40));

  c->replace->stopButton()->click();
  tick();
  EXPECT_EQ(contentsOf(folder / "three.txt"), "old three.txt");
  EXPECT_FALSE(c->replace->window()->isVisible());
  EXPECT_TRUE(c->computer->manager->conflictQueue().empty());
  // Nothing else is left in the folder: no placeholder under its temporary name.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"one.txt", "two.txt", "two 2.txt", "three.txt"}));

  // Another paste's conflict opens centred on the pointer.
  const fs::path pictures = dir / "Pictures";
  existing(pictures, {"cat.png"});
  copyFilesOnA({"cat.png"}, "newer");
  ASSERT_NO_FATAL_FAILURE(pasteOnCInto(pictures));
  ASSERT_TRUE(c->replace->window()->isVisible());
  EXPECT_EQ(c->question(), questionAbout("cat.png"));
  EXPECT_LE((c->centre() - QPoint(900, 700)).manhattanLength(), 2);
  c->replace->replaceButton()->click();
  tick();
  EXPECT_EQ(contentsOf(pictures / "cat.png"), "newer cat.png");
  EXPECT_FALSE(c->replace->window()->isVisible());
}

TEST_F(SessionWindows, EightStalledPastesAreListedInAWindowSizedForFiveRows) {
  // Eight computers each offer a picture in turn and C pastes each; their chunks get lost.
  std::vector<std::unique_ptr<Computer>> owners;
  network.change = [](tp::testing::Packet& p) { return p.kind() != "pasteboard_data"; };
  for (int i = 0; i < 8; ++i) {
    owners.push_back(std::make_unique<Computer>(network, "host-" + std::to_string(i), loop, dir));
    owners.back()->board->copy({{"image/png", tp::testing::picture(3u << 20)}});
    loop.advance(100ms);
    owners.back()->manager->sendClipboardHint("host-c");
    loop.runUntilIdle();
    paste(*c->computer, "image/png");
    loop.runUntilIdle();
  }
  EXPECT_FALSE(c->progress->panel()->isVisible());
  loop.advance(3s);
  const auto& rows = c->computer->manager->source().displayedTransactions();
  ASSERT_EQ(rows.size(), 8u);
  ASSERT_TRUE(c->progress->panel()->isVisible());
  QTableWidget* table = c->progress->tableView();
  ASSERT_EQ(table->rowCount(), 8);
  constexpr int kRow = QBPasteTransferProgressWindowController::kRowHeight + 2;
  EXPECT_EQ(c->progress->panel()->height(), 5 * kRow);
  auto* title = qobject_cast<QLabel*>(table->cellWidget(0, 0));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text().toStdString(), rows[0]->displayTransferTitle() + "\n" + rows[0]->displayBytesString());
  auto* bar = qobject_cast<QProgressBar*>(table->cellWidget(0, 1));
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->maximum(), 1000);
  EXPECT_EQ(bar->value(), 0);

  // The fourth row's abort button stops that transfer; its row goes at the next tick.
  const auto aborted = rows[3]->transaction();
  auto* abort = qobject_cast<QPushButton*>(table->cellWidget(3, 2));
  ASSERT_TRUE(abort);
  abort->click();
  EXPECT_EQ(aborted->state(), tp::TPTransferTransaction::kNotRunning);
  loop.advance(100ms);
  ASSERT_EQ(table->rowCount(), 7);
  for (const auto& row : c->computer->manager->source().displayedTransactions())
    EXPECT_NE(row->transaction(), aborted);
  EXPECT_EQ(c->progress->panel()->height(), 5 * kRow);

  // The owners stay silent: the transfers end and the window goes with the last row.
  loop.advance(21s);
  EXPECT_EQ(table->rowCount(), 0);
  EXPECT_FALSE(c->progress->panel()->isVisible());
}

}  // namespace
}  // namespace agent
