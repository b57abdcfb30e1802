/*
 * Asks the user about one paste conflict at a time and hands the answer back to it. A change in
 * the queue or a press of a button leads to resolveConflict(), which drops the conflict just dealt
 * with, takes the new head and puts up its question, or hides the window when the queue is empty.
 * conflictInfo_ ties these together: set, a question is on screen; null, the next change may show
 * one. An answer must reach the conflict before it leaves the queue, which is why the three
 * buttons go through answer().
 */
#include "Mac/Daemon/pastewindows/QBFileReplaceWindowController.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"

namespace agent {

namespace {
// The suite's English question where the strings have none; "%@" is the file's name.
constexpr const char* kDefaultQuestion =
    "An item named \"%@\" already exists in this location. Do you want to replace it with the one you are pasting?";
}  // namespace

std::unique_ptr<QBFileReplaceWindowController>
QBFileReplaceWindowController::newFileReplaceWindowControllerWithSessionManager(PasteConflictQueue& sessionManager,
                                                                                Environment environment,
                                                                                corv::BrandDomains domains) {
  return std::unique_ptr<QBFileReplaceWindowController>(
      new QBFileReplaceWindowController(sessionManager, std::move(environment), std::move(domains)));
}

QBFileReplaceWindowController::QBFileReplaceWindowController(PasteConflictQueue& sessionManager,
                                                             Environment environment, corv::BrandDomains domains)
    : sessionManager_(sessionManager), environment_(std::move(environment)), domains_(std::move(domains)) {
  if (!environment_.pointerPosition) environment_.pointerPosition = [] { return QCursor::pos(); };
  window_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  window_->setObjectName("FileReplaceSheet");
  auto* layout = new QVBoxLayout(window_.get());
  displayText_ = new QLabel(window_.get());
  displayText_->setObjectName("displayText");
  displayText_->setWordWrap(true);
  layout->addWidget(displayText_);
  auto* buttons = new QHBoxLayout;
  stopButton_ = new QPushButton(QStringLiteral("Stop"), window_.get());
  keepBothButton_ = new QPushButton(QStringLiteral("Keep Both"), window_.get());
  replaceButton_ = new QPushButton(QStringLiteral("Replace"), window_.get());
  buttons->addWidget(stopButton_);
  buttons->addStretch();
  buttons->addWidget(keepBothButton_);
  buttons->addWidget(replaceButton_);
  layout->addLayout(buttons);
  QObject::connect(replaceButton_, &QPushButton::clicked, window_.get(), [this] { onReplace(); });
  QObject::connect(keepBothButton_, &QPushButton::clicked, window_.get(), [this] { onKeepBoth(); });
  QObject::connect(stopButton_, &QPushButton::clicked, window_.get(), [this] { onStop(); });
  window_->adjustSize();
  // Subscribed last, because the callback reaches window_ and displayText_, which must exist by
  // then.
  observation_ = sessionManager_.observeConflictQueue([this] { conflictQueueChanged(); });
}

QBFileReplaceWindowController::~QBFileReplaceWindowController() = default;

void QBFileReplaceWindowController::conflictQueueChanged() {
  if (sessionManager_.conflictQueue().size() < 2) showApplyAll_ = false;
  // While a question is up, a new conflict waits its turn; calling resolveConflict() then would
  // drop the one on screen unanswered.
  if (!conflictInfo_) resolveConflict();
}

std::string QBFileReplaceWindowController::questionFor(const std::string& conflictName) const {
  std::string format = environment_.localized ? environment_.localized("PFileReplaceMessage") : std::string();
  if (format.empty()) format = kDefaultQuestion;
  // Branding comes before the name goes in, so a brand marker that happens to be part of a file
  // name is left alone.
  format = Branded::brandedString(format, corv::Locale::current(), domains_);
  const std::string name = std::filesystem::path(conflictName).filename().string();
  // The name goes in as it stands: a "%@" inside it is not filled again.
  if (const auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, name);
  return format;
}

void QBFileReplaceWindowController::resolveConflict() {
  if (conflictInfo_) {
    // conflictInfo_ is still set during the removal, so a queue that reports it at once does not
    // bring conflictQueueChanged() back in here.
    sessionManager_.removeHeadConflict();
    conflictInfo_.reset();
  }
  const auto queue = sessionManager_.conflictQueue();
  if (queue.empty()) {
    window_->hide();
    return;
  }
  conflictInfo_ = queue.front();
  displayText_->setText(QString::fromStdString(questionFor(conflictInfo_->conflictName())));
  window_->adjustSize();
  QBFileReplaceWindowOrigin origin;
  const auto id = conflictInfo_->coordinatorUniqueId();
  // Without an id the search counts as failed: the window is centred on the pointer and nothing is
  // remembered.
  if (const auto known = id ? originsDict_.find(*id) : originsDict_.end(); known != originsDict_.end()) {
    // A window the user moved stays where it is for the rest of the paste.
    known->second = {window_->x(), window_->y()};
    origin = known->second;
  } else {
    const QPoint pointer = environment_.pointerPosition();
    // The size already fits the new text, thanks to adjustSize() above. With the pointer at (400,
    // 300) and a window of 300 by 120, the corner goes to (250, 240).
    origin = {pointer.x() - window_->width() / 2, pointer.y() - window_->height() / 2};
    if (id) originsDict_[*id] = origin;
  }
  window_->move(origin.x, origin.y);
  window_->show();
  window_->raise();
}

void QBFileReplaceWindowController::answer(void (PasteConflict::*resolution)()) {
  // With nothing on screen the press answers no conflict and just shows the head of the queue, if
  // there is one.
  if (conflictInfo_) ((*conflictInfo_).*resolution)();
  resolveConflict();
}

void QBFileReplaceWindowController::onReplace() { answer(&PasteConflict::replace); }
void QBFileReplaceWindowController::onKeepBoth() { answer(&PasteConflict::keepBoth); }
void QBFileReplaceWindowController::onStop() { answer(&PasteConflict::stop); }

}  // namespace agent
