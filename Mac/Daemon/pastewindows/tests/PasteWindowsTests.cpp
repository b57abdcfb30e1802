// The paste windows on the offscreen platform over a made-up clipboard session: a queue of
// conflicts and a list of transfers that tell their observers of each change.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPoint>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/pastewindows/QBFileReplaceWindowController.h"
#include "Mac/Daemon/pastewindows/QBPasteTransferProgressWindowController.h"

namespace agent {
namespace {

// Observers of one list, told in order.
struct Observers {
  std::shared_ptr<void> add(std::function<void()> changed) {
    auto token = std::make_shared<std::function<void()>>(std::move(changed));
    list.push_back(token);
    return token;
  }
  // Walks the list in place, so a callback in these tests must not add observers while it runs.
  void tell() {
    for (const auto& weak : list)
      if (auto observer = weak.lock()) (*observer)();
  }
  std::vector<std::weak_ptr<std::function<void()>>> list;
};

// Writes each answer to the shared log as the file's name and the kind of answer. The id doubles
// as the mark of an open conflict: answering clears it, so a second answer to the same conflict
// leaves no entry and would not hide a mistake as a repeated line.
struct FakeConflict : PasteConflict {
  FakeConflict(std::string name, std::optional<std::string> id, std::vector<std::string>& answers)
      : name(std::move(name)), id(std::move(id)), answers(answers) {}
  std::string conflictName() const override { return name; }
  std::optional<std::string> coordinatorUniqueId() const override { return id; }
  void keepBoth() override { answer("keep both"); }
  void replace() override { answer("replace"); }
  void stop() override { answer("stop"); }
  void answer(const std::string& how) {
    if (!id) return;  // resolved already
    answers.push_back(std::filesystem::path(name).filename().string() + ": " + how);
    id.reset();
  }
  std::string name;
  std::optional<std::string> id;
  std::vector<std::string>& answers;
};

struct FakeConflictQueue : PasteConflictQueue {
  std::vector<std::shared_ptr<PasteConflict>> conflictQueue() const override { return queue; }
  // Tells no observers, as TravexPasteSessionViews does for its own removals, so the window must
  // go on to the next conflict by itself. The queue must not be empty here.
  void removeHeadConflict() override { queue.erase(queue.begin()); }
  std::shared_ptr<void> observeConflictQueue(std::function<void()> changed) override {
    return observers.add(std::move(changed));
  }
  void add(const std::string& name, const std::string& operation) {
    queue.push_back(std::make_shared<FakeConflict>(name, operation, answers));
    observers.tell();
  }
  std::vector<std::shared_ptr<PasteConflict>> queue;
  std::vector<std::string> answers;
  Observers observers;
};

// The queue is declared before the controller and so outlives it, which the controller's reference
// to it needs. The rig must stay where it was made, as the pointer callback captures its address.
struct ReplaceRig {
  ReplaceRig() {
    QBFileReplaceWindowController::Environment environment;
    // Reads the member at each call, so a test can move the pointer between two questions.
    environment.pointerPosition = [this] { return pointer; };
    environment.localized = [](const std::string& key) {
      return key == "PFileReplaceMessage" ? std::string("%CorvBrand% found \"%@\" here already.") : std::string();
    };
    controller =
        QBFileReplaceWindowController::newFileReplaceWindowControllerWithSessionManager(queue, environment, {});
  }
  QPoint centre() const { return controller->window()->geometry().center(); }
  FakeConflictQueue queue;
  QPoint pointer{400, 300};
  std::unique_ptr<QBFileReplaceWindowController> controller;
};

// Takes four conflicts of two pastes through the window and checks the text, the position and the
// logged answer at each step. The first add() puts its question up through the observer; the later
// ones only lengthen the queue, because a question is already on screen.
TEST(FileReplaceWindow, ConflictsOfOnePasteComeOneAfterTheOtherWhereTheUserLastPutTheWindow) {
  ReplaceRig rig;
  EXPECT_FALSE(rig.controller->window()->isVisible());
  rig.queue.add("/home/made-up/Documents/one.txt", "paste-1");
  rig.queue.add("/home/made-up/Documents/two.txt", "paste-1");
  rig.queue.add("/home/made-up/Documents/three.txt", "paste-1");
  ASSERT_TRUE(rig.controller->window()->isVisible());
  EXPECT_EQ(rig.controller->displayText()->text().toStdString(), "Corvane found \"one.txt\" here already.");
  // Centred on the pointer.
  EXPECT_LE((rig.centre() - rig.pointer).manhattanLength(), 2);
  const QPoint first = rig.controller->window()->pos();

  rig.pointer = {900, 700};  // the pointer moves on: the window stays
  // click() runs the whole chain before it returns: the answer is logged, the head removed and the
  // next question shown.
  rig.controller->replaceButton()->click();
  EXPECT_EQ(rig.controller->displayText()->text().toStdString(), "Corvane found \"two.txt\" here already.");
  EXPECT_EQ(rig.controller->window()->pos(), first);

  // The user moves the window; the next question of the paste comes there.
  rig.controller->window()->move(first + QPoint(120, -40));
  // The controller has not heard of the move; it reads the window's position when it shows the
  // next conflict of the same paste.
  rig.controller->keepBothButton()->click();
  EXPECT_EQ(rig.controller->displayText()->text().toStdString(), "Corvane found \"three.txt\" here already.");
  EXPECT_EQ(rig.controller->window()->pos(), first + QPoint(120, -40));
  EXPECT_EQ(rig.controller->originsDict().at("paste-1").x, first.x() + 120);

  // Another paste's conflict opens on the pointer.
  rig.queue.add("/home/made-up/Pictures/cat.png", "paste-2");
  // Stop is logged for three.txt alone; this queue drops nothing but its head, so the conflict of
  // paste-2 is still asked about.
  rig.controller->stopButton()->click();
  EXPECT_EQ(rig.controller->displayText()->text().toStdString(), "Corvane found \"cat.png\" here already.");
  EXPECT_LE((rig.centre() - QPoint(900, 700)).manhattanLength(), 2);

  // The last answer empties the queue and puts the window away.
  rig.controller->replaceButton()->click();
  EXPECT_FALSE(rig.controller->window()->isVisible());
  EXPECT_TRUE(rig.queue.queue.empty());
  EXPECT_FALSE(rig.controller->conflictInfo());
  // One entry for each conflict, in the order of the queue, shows that none was skipped or
  // answered twice.
  EXPECT_EQ(rig.queue.answers, (std::vector<std::string>{"one.txt: replace", "two.txt: keep both",
                                                          "three.txt: stop", "cat.png: replace"}));
}

TEST(FileReplaceWindow, AButtonWithoutAConflictOnScreenOnlyShowsTheHead) {
  ReplaceRig rig;
  // resolveConflict() finds an empty queue here and hides a window that was not up.
  rig.controller->stopButton()->click();  // nothing queued
  EXPECT_FALSE(rig.controller->window()->isVisible());
  // Queued without a word to the observers: the next press shows it, answering nothing.
  rig.queue.queue.push_back(std::make_shared<FakeConflict>("/tmp/made-up/a.pdf", "paste-3", rig.queue.answers));
  // conflictInfo_ is still null, so answer() skips the resolution and goes straight to showing the
  // head.
  rig.controller->replaceButton()->click();
  EXPECT_TRUE(rig.controller->window()->isVisible());
  EXPECT_TRUE(rig.queue.answers.empty());
  // Now a.pdf is on screen, so this press does answer it.
  rig.controller->keepBothButton()->click();
  EXPECT_EQ(rig.queue.answers, std::vector<std::string>{"a.pdf: keep both"});
}

TEST(FileReplaceWindow, TheQuestionFallsBackToTheSuitesTextAndTakesTheNameAsItStands) {
  FakeConflictQueue queue;
  // The empty environment tests both defaults: the pointer comes from QCursor and the question
  // from the built-in English text.
  auto controller = QBFileReplaceWindowController::newFileReplaceWindowControllerWithSessionManager(queue, {}, {});
  // The name holds the same marker as the text and a lone percent sign. Only the first "%@", the
  // one in the text, is replaced, so the name must come out unchanged.
  const std::string question = controller->questionFor("/srv/made-up/%@ 100%.txt");
  EXPECT_NE(question.find("\"%@ 100%.txt\""), std::string::npos) << question;
  // A missing text must not put its key before the user.
  EXPECT_EQ(question.find("PFileReplaceMessage"), std::string::npos);
}

// The question names the brand's web domains the window is made with.
TEST(FileReplaceWindow, TheQuestionNamesTheDomainsTheWindowIsMadeWith) {
  FakeConflictQueue queue;
  QBFileReplaceWindowController::Environment environment;
  // Gives the same text for any key, with one marker for the file and one for the domain.
  environment.localized = [](const std::string&) { return std::string("\"%@\" is already in %corvdomain%/files."); };
  auto controller = QBFileReplaceWindowController::newFileReplaceWindowControllerWithSessionManager(
      queue, environment, {"maker.example", "www.maker.example", "maker.example.jp", "www.maker.example.jp"});
  // Of the four domains given, the first stands in for the marker.
  EXPECT_EQ(controller->questionFor("/srv/made-up/a.txt"), "\"a.txt\" is already in maker.example/files.");
  auto unnamed =
      QBFileReplaceWindowController::newFileReplaceWindowControllerWithSessionManager(queue, environment, {});
  // With no domains the marker is replaced by nothing, which leaves just the slash after it.
  EXPECT_EQ(unnamed->questionFor("/srv/made-up/a.txt"), "\"a.txt\" is already in /files.");
}

// A transfer with fixed counts, where a total of 0 stands for an unknown size; aborting it only
// adds its title to the log.
struct FakeTransfer : PasteTransferItem {
  FakeTransfer(std::string title, std::uint64_t done, std::uint64_t total, std::vector<std::string>& aborted)
      : title(std::move(title)), done(done), total(total), aborted(aborted) {}
  std::string displayTransferTitle() const override { return title; }
  std::string displayBytesString() const override { return std::to_string(done) + " of " + std::to_string(total); }
  std::uint64_t displayBytesTransfered() const override { return done; }
  std::uint64_t displayBytesTotal() const override { return total; }
  bool indeterminateProgress() const override { return total == 0; }
  void abortTransaction() override { aborted.push_back(title); }
  std::string title;
  std::uint64_t done, total;
  std::vector<std::string>& aborted;
};

struct FakeTransferList : PasteTransferList {
  std::vector<std::shared_ptr<PasteTransferItem>> displayedTransactions() const override { return items; }
  std::shared_ptr<void> observeDisplayedTransactions(std::function<void()> changed) override {
    return observers.add(std::move(changed));
  }
  void set(std::vector<std::shared_ptr<PasteTransferItem>> now) {
    // The items are replaced before the observers are told, because the window reads the list
    // again from inside the callback.
    items = std::move(now);
    observers.tell();
  }
  std::vector<std::shared_ptr<PasteTransferItem>> items;
  std::vector<std::string> aborted;
  Observers observers;
};

QPushButton* abortButtonOf(QBPasteTransferProgressWindowController& controller, int row) {
  // Column 2 holds the abort button; the window's own column names are private to its source file.
  // The result is null if the cell holds no push button.
  return qobject_cast<QPushButton*>(controller.tableView()->cellWidget(row, 2));
}

// Follows the panel from hidden through two, eight and one transfer back to hidden, checking size,
// position, progress and abort on the way.
TEST(PasteTransferProgressWindow, EightTransfersAreSizedForFiveRowsAndTheWindowGoesWithTheLast) {
  FakeTransferList source;
  auto controller = QBPasteTransferProgressWindowController::newPasteTransferProgressWindowControllerWithSource(source);
  EXPECT_FALSE(controller->panel()->isVisible());
  std::vector<std::shared_ptr<PasteTransferItem>> eight;
  // Transfer i has i * 1000 of 8000 bytes done, except the last, whose total is 0.
  for (int i = 0; i < 8; ++i)
    eight.push_back(std::make_shared<FakeTransfer>("file-" + std::to_string(i) + ".bin", std::uint64_t(i) * 1000,
                                                   i == 7 ? 0 : 8000, source.aborted));
  source.set({eight[0], eight[1]});
  ASSERT_TRUE(controller->panel()->isVisible());
  constexpr int kRow = QBPasteTransferProgressWindowController::kRowHeight + 2;
  EXPECT_EQ(controller->panel()->height(), 2 * kRow);
  controller->panel()->move(200, 150);
  source.set(eight);
  EXPECT_EQ(controller->tableView()->rowCount(), 8);
  // Eight rows are in the table, yet the height stops at 5 * 46 = 230.
  EXPECT_EQ(controller->panel()->height(), 5 * kRow);
  EXPECT_EQ(controller->panel()->width(), QBPasteTransferProgressWindowController::kMinimumContentWidth);
  EXPECT_EQ(controller->panel()->pos(), QPoint(200, 150));  // the top edge stays
  // Progress: a share of the bytes, or moving without a total.
  auto* half = qobject_cast<QProgressBar*>(controller->tableView()->cellWidget(4, 1));
  ASSERT_TRUE(half);
  // Row 4 has 4000 of 8000 bytes, which is 500 on the bar's scale of 1000.
  EXPECT_EQ(half->value(), 500);
  auto* unknown = qobject_cast<QProgressBar*>(controller->tableView()->cellWidget(7, 1));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->maximum(), 0);

  abortButtonOf(*controller, 3)->click();
  EXPECT_EQ(source.aborted, std::vector<std::string>{"file-3.bin"});
  // A button of a row the list no longer has aborts nothing.
  QPushButton* last = abortButtonOf(*controller, 7);
  // The table still shows eight rows while the list has six, so row 7 is found but lies past the
  // end of the list.
  source.items.resize(6);  // changed without a word yet
  last->click();
  EXPECT_EQ(source.aborted, std::vector<std::string>{"file-3.bin"});

  source.set({eight[5]});
  EXPECT_EQ(controller->panel()->height(), kRow);
  source.set({});
  EXPECT_FALSE(controller->panel()->isVisible());
}

}  // namespace
}  // namespace agent
