/*
 * Explains missing grants in one reused window that moves from prompt to prompt.
 * requestApprovalsIfNeeded picks the first grant missing; a request waits out a running installer,
 * checks the state and the time of its last prompt, then has fill set the content and showWindow
 * put it up. OK and Cancel both end in closePrompt, which tries the next prompt in the order
 * accessibility, input monitoring, driver extension, and closes the window when none comes up.
 * Login items stand apart from that walk. promptState_ drives the walk, while prompt_ names the
 * content last filled in and selects the help page.
 */
#include "Mac/Daemon/permissions/QBUserPermissionsWindowController.h"

#include <unistd.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/Gui/WholeWordText.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/ipc/NotificationCenter.h"

namespace agent {

namespace {

constexpr const char* kTag = "QBUserPermissionsWindowController";

// The brand palette's cyan, for the title line and the help link (about 11:1 on the
// background, where the toolkit's default link blue is about 2:1).
const QColor kBrandCyan(1, 234, 209);
const QColor kBackground(0x1c, 0x1c, 0x1e);

const char* inputMonitoringStateName(int state) {
  switch (state) {
    case QBUserPermissionsWindowController::kInputMonitoringGranted:
      return "granted";
    case QBUserPermissionsWindowController::kInputMonitoringDenied:
      return "denied";
    default:
      return "unknown";
  }
}

}  // namespace

// One prompt's content: the title key, the explanation, the picture and OK's title.
struct QBUserPermissionsWindowController::Content {
  // Matched by commandToType and copied to prompt_, from which supportURLString picks the help
  // page.
  int prompt;
  const char* title;
  const char* explanation;
  // A bare file name: fill adds the pictures folder in front and ".png" behind.
  const char* picture;
  const char* okTitle;
};

namespace {

using Controller = QBUserPermissionsWindowController;
// No settings page of this system grants these: OK opens the prompt's help page.
constexpr const char* kOpenHelp = "OPEN HELP PAGE";

// In the order of the prompts.
const std::vector<Controller::Picture> kPictures = {
    {Controller::kPromptAccessibility, "Accessbility-brivel"},
    {Controller::kPromptInputMonitoring, "Input-monitoring-brivel"},
    {Controller::kPromptDriverExtension, "Dext-Brivel_Sequoia"},
    {Controller::kPromptLoginItems, "Login-Items-Brivel"},
};

}  // namespace

// kPictures must stay defined ahead of the contents below, which index it (0 accessibility, 1
// input monitoring, 2 driver extension, 3 login items) while they are initialised: within one
// source file that runs in order of definition.
const std::vector<Controller::Picture>& QBUserPermissionsWindowController::pictures() { return kPictures; }

// What the user does on this system for each grant: the agent's input events need write
// access to /dev/uinput and its device reports read access to the hidraw nodes, both given
// by the package's device rules (udev's uaccess tag) to the user at the seat; the driver
// extension is the package's driver host service; the login item is the agent's user unit,
// which the package installs and enables. The English texts are the keys of the agent's
// string tables (Resources/<language>.lproj/Localizable.strings).
static const Controller::Content kAccessibilityContent{
    Controller::kPromptAccessibility, "NEED ACCESSIBILITY PERMISSIONS FOR %CorvBrand% BRIVEL",
    "Corv Brivel Daemon needs to write to /dev/uinput for some of your device features to work. The device rules of "
    "the %CorvBrand% Brivel package give that access to the user signed in at this computer itself, not over a "
    "remote session. If some scroll wheel features still don't work, please try turning your device off and turning "
    "it back on. If the access is missing, load the uinput module and apply the rules again in a terminal:\n"
    "sudo modprobe uinput && sudo udevadm control --reload && sudo udevadm trigger /dev/uinput",
    kPictures[0].name, kOpenHelp};
static const Controller::Content kInputMonitoringContent{
    Controller::kPromptInputMonitoring, "NEED INPUT MONITORING PERMISSIONS FOR %CorvBrand% BRIVEL",
    "Corv Brivel Daemon needs to read your devices for some of your device features to work. Unplug the receiver or "
    "the device and plug it back in, or log out and log back in at this computer, so that the device rules of the "
    "%CorvBrand% Brivel package give you access.",
    kPictures[1].name, kOpenHelp};
static const Controller::Content kDriverExtensionContent{
    Controller::kPromptDriverExtension, "NEED DEXT ACTIVATION FOR %CorvBrand% BRIVEL",
    "Corv Brivel Daemon needs its device service for some of your devices to work. To start it, run in a terminal:\n"
    "sudo systemctl enable --now corvane-driverhost.service",
    kPictures[2].name, kOpenHelp};
static const Controller::Content kLoginItemsContent{
    Controller::kPromptLoginItems, "NEED LOGIN ITEMS PERMISSION FOR %CorvBrand% BRIVEL",
    "Please let Corv Brivel Daemon start when you log in for your devices to work: its user service "
    "corvane-agent.service is switched off. To switch it on, run in a terminal:\n"
    "systemctl --user enable --now corvane-agent.service",
    kPictures[3].name, kOpenHelp};

// Takes the last line of the prompt's explanation as the command. For login items that is
// "systemctl --user enable --now corvane-agent.service"; the input monitoring text has no line
// break and gives an empty string, as does an unknown prompt. The English text is read, not its
// translation, so an explanation must keep its command alone on the last line.
std::string QBUserPermissionsWindowController::commandToType(int prompt) {
  for (const Content* content :
       {&kAccessibilityContent, &kInputMonitoringContent, &kDriverExtensionContent, &kLoginItemsContent}) {
    if (content->prompt != prompt) continue;
    const std::string explanation = content->explanation;
    const auto lastLine = explanation.rfind('\n');
    if (lastLine == std::string::npos) return "";
    const std::string line = explanation.substr(lastLine + 1);
    // rfind with position 0 can match only at the start, so these are prefix tests; the trailing
    // space keeps a longer word such as "sudoers" from matching.
    return line.rfind("sudo ", 0) == 0 || line.rfind("systemctl ", 0) == 0 ? line : "";
  }
  return "";
}

QBUserPermissionsWindowController::QBUserPermissionsWindowController(Environment environment,
                                                                     corv::BrandDomains domains)
    : environment_(std::move(environment)), domains_(std::move(domains)) {}

QBUserPermissionsWindowController::~QBUserPermissionsWindowController() {
  // The timer's callback holds this object's address, so it must not fire after destruction.
  if (timer_) timer_->cancel();
}

// A page's own key wins over the address built from its host. Setting SupportHost alone therefore
// moves permissionHelp, driverExtensionHelp and supportSite, while the Japanese page follows
// SupportHostJapan; supportSite has no key of its own.
QBUserPermissionsWindowController::HelpPages QBUserPermissionsWindowController::helpPagesFromUserDefaults(
    const defaults::UserDefaults& userDefaults) {
  const std::string host = userDefaults.stringForKey("SupportHost").value_or("https://support.corvane.com");
  const std::string japanHost = userDefaults.stringForKey("SupportHostJapan").value_or("https://support.corvane.co.jp");
  HelpPages pages;
  pages.permissionHelp = userDefaults.stringForKey("PermissionHelpURL").value_or(host + "/brivel/permissions");
  pages.permissionHelpJapan =
      userDefaults.stringForKey("PermissionHelpURLJapan").value_or(japanHost + "/brivel/permissions");
  pages.driverExtensionHelp =
      userDefaults.stringForKey("DriverExtensionHelpURL").value_or(host + "/brivel/driver-extension");
  pages.supportSite = host;
  return pages;
}

// ---- detection ----

bool QBUserPermissionsWindowController::isAccessibilityApproved() { return environment_.isAccessibilityApproved(); }

// Asks the environment afresh at each call and stores nothing; saveInputMonitoringState is what
// keeps a state for later comparison.
int QBUserPermissionsWindowController::inputMonitoringState() {
  const int state = environment_.inputMonitoringState();
  corv::trace(kTag, 2, "-- Input Monitoring State is %s", inputMonitoringStateName(state));
  return state;
}

bool QBUserPermissionsWindowController::requestInputMonitoring() {
  // Read access to the nodes is given by the system's rules, not asked for.
  if (inputMonitoringState() == kInputMonitoringGranted) return true;
  corv::trace(kTag, 0, "IOHIDRequestAccess: not approved yet.");
  return false;
}

// Records the state that requestInputMonitoringIfNeeded compares with later. A saved granted state
// suppresses the prompt for a denial that turns up afterwards, so the moment of this call decides
// which denials are asked about.
void QBUserPermissionsWindowController::saveInputMonitoringState() { savedState_ = inputMonitoringState(); }

// Without user defaults this is false, and requestDEXTApprovalIfNeeded then puts up no prompt.
bool QBUserPermissionsWindowController::isDextActivationRequested() {
  return environment_.mainBundleIsAgent && environment_.userDefaults &&
         environment_.userDefaults->boolForKey(kDextApprovalRequestedKey);
}

// Without user defaults there is no memory of an earlier prompt: a switched-off entry keeps
// counting as not yet asked about, and only the time limit in shownLately holds the prompt back.
bool QBUserPermissionsWindowController::isLoginItemsAddedNotRequested() {
  if (!environment_.loginItemsSwitchedOff()) return false;
  return !(environment_.userDefaults && environment_.userDefaults->boolForKey(kLoginItemsShownKey));
}

// ---- requests ----

bool QBUserPermissionsWindowController::waitForInstaller(const char* name,
                                                         bool (QBUserPermissionsWindowController::*request)()) {
  // True tells the caller that its request has been put off and that it must stop there: the same
  // method runs again from its start once kInstallerRetry has passed. If the installer is still
  // running by then, another wait begins.
  if (!environment_.isInstallerRunning()) return false;
  corv::trace(kTag, 2, "Our installer IS running. Waiting for 6 seconds before showing the %s prompt and try again.",
              name);
  // One timer serves all the requests, so a newer wait replaces the older one, whose request is
  // then not retried.
  if (timer_) timer_->cancel();
  timer_ = environment_.loop->addTimer(kInstallerRetry, [this, request] {
    // Cleared before the call, because the request may come back here and store a new timer, which
    // a reset afterwards would drop.
    timer_.reset();
    (this->*request)();
  });
  return true;
}

bool QBUserPermissionsWindowController::installerWaitPending() const { return timer_ && timer_->active(); }

// An unset stamp means not shown yet. The limit is exclusive: 29 seconds after the last prompt
// gives true, exactly 30 gives false. A null `what` stands for the login items prompt, which
// leaves no trace when it is held back.
bool QBUserPermissionsWindowController::shownLately(const Stamp& stamp, const char* what) const {
  // A prompt put up less than 30 seconds ago is not put up again.
  if (stamp && environment_.loop->now() - *stamp < kPromptInterval) {
    if (what)
      corv::trace(kTag, 2,
                  "It has been less than 30 seconds since we last showed the Corvane %s prompt. NOT showing it again.",
                  what);
    return true;
  }
  if (what)
    corv::trace(kTag, 2,
                "We haven't shown the Corvane %s prompt yet, or it has been more than 30 seconds since we last showed "
                "it.",
                what);
  else
    corv::trace(kTag, 2,
                "We haven't shown the Login Items prompt yet, or it has been more than 30 seconds since we last "
                "showed it.");
  return false;
}

// Handles only the first missing grant; later ones are reached through closePrompt. Nothing
// happens while a prompt is up, or while the window waits for its content. The result differs by
// path: for accessibility true means that access is granted by now, for the other two that a
// prompt was put up.
bool QBUserPermissionsWindowController::requestApprovalsIfNeeded() {
  if (showingWindow_) return false;
  if (!isAccessibilityApproved()) {
    corv::trace(kTag, 2, "Accessibility HAS NOT yet been granted.");
    return requestAccessibilityIfNeeded();
  }
  if (inputMonitoringState() != kInputMonitoringGranted) {
    corv::trace(kTag, 2, "Input Monitoring HAS NOT yet been granted.");
    // Set before the request, since requestInputMonitoringIfNeeded leaves promptState_ alone and
    // closePrompt needs it to know where the walk stands.
    promptState_ = kPromptStateInputMonitoring;
    return requestInputMonitoringIfNeeded();
  }
  corv::trace(kTag, 2, "DEXT activation HAS NOT yet been approved.");
  promptState_ = kPromptStateDriverExtension;
  return requestDEXTApprovalIfNeeded();
}

// True means that access is granted, not that a prompt appeared: putting one up returns false,
// unlike in the three other requests.
bool QBUserPermissionsWindowController::requestAccessibilityIfNeeded() {
  if (waitForInstaller("Accessibility", &QBUserPermissionsWindowController::requestAccessibilityIfNeeded)) return false;
  corv::trace(kTag, 2, "Our installer is NOT running. We can show the Accessibility prompt.");
  // Checked again although requestApprovalsIfNeeded has just looked: this method also runs from
  // the installer timer, and access may have been granted during the wait. The grant handler is
  // called only if accessibilityBlocked reports true at this point.
  if (isAccessibilityApproved()) {
    corv::trace(kTag, 2, "Accessibility HAS been approved.");
    if (environment_.accessibilityBlocked && environment_.accessibilityBlocked() &&
        environment_.handleAccessibilityGrant)
      environment_.handleAccessibilityGrant();
    return true;
  }
  corv::trace(kTag, 2, "Accessibility HAS NOT been approved.");
  if (shownLately(accessibilityTimeStamp_, "accessibility")) return false;
  promptState_ = kPromptStateAccessibility;
  // The content goes in before showWindow, so that the window first appears with its text and at
  // the size worked out for it.
  showAccessibilityPrompt();
  showWindow();
  return false;
}

bool QBUserPermissionsWindowController::requestInputMonitoringIfNeeded() {
  if (waitForInstaller("InputMonitoring", &QBUserPermissionsWindowController::requestInputMonitoringIfNeeded))
    return false;
  corv::trace(kTag, 2, "Our installer is NOT running. We can show the Input Monitoring prompt.");
  // Only a denial that was there at the start (or came after an unknown state) is asked
  // about; one that came later waits for the next start.
  const int state = inputMonitoringState();
  // Saved granted and now denied returns false; saved unknown and now denied goes on to the
  // prompt. A state that is unknown now returns false whatever was saved.
  if (state != kInputMonitoringDenied ||
      (savedState_ != kInputMonitoringDenied && savedState_ != kInputMonitoringUnknown))
    return false;
  if (shownLately(inputMonitoringTimeStamp_, "input monitoring")) return false;
  internalShowInputMonitoringPrompt();
  showWindow();
  return true;
}

bool QBUserPermissionsWindowController::requestDEXTApprovalIfNeeded() {
  if (waitForInstaller("DEXTApproval", &QBUserPermissionsWindowController::requestDEXTApprovalIfNeeded)) return false;
  if (!isDextActivationRequested()) return false;
  corv::trace(kTag, 2, "DEXT activation HAS NOT been approved.");
  if (shownLately(dextApprovalTimeStamp_, "DEXT activation")) return false;
  promptState_ = kPromptStateDriverExtension;
  showDEXTActivationPrompt();
  showWindow();
  return true;
}

// Not part of the walk that requestApprovalsIfNeeded starts, so it has to be called by itself. The
// shown flag is written only once the window has been put up: a request held back by the installer
// or the time limit leaves it unset and can succeed later.
bool QBUserPermissionsWindowController::requestLoginItemsAddedIfNeeded() {
  if (waitForInstaller("LoginItemsAdded", &QBUserPermissionsWindowController::requestLoginItemsAddedIfNeeded))
    return false;
  if (!isLoginItemsAddedNotRequested()) return false;
  corv::trace(kTag, 2, "Allow in the Background HAS NOT been inspected.");
  if (shownLately(loginItemsApprovalTimeStamp_, nullptr)) return false;
  promptState_ = kPromptStateLoginItems;
  showLoginItemsPrompt();
  showWindow();
  if (environment_.userDefaults) environment_.userDefaults->set(kLoginItemsShownKey, true);
  return true;
}

// ---- content ----

std::string QBUserPermissionsWindowController::text(const char* english) const {
  // A missing lookup function and an empty result are treated alike: the English text is used, run
  // through Branded::brandedString. A translation that is found is used as it comes.
  std::string found = environment_.localized ? environment_.localized(english) : std::string();
  return found.empty() ? Branded::brandedString(english, corv::Locale::current(), domains_) : found;
}

// window() has to come first, as it creates the labels written to below. The stamp belongs to the
// prompt being filled in, so the time limit runs separately for each of the four. promptState_ is
// not touched here; it is the business of the requests and closePrompt.
void QBUserPermissionsWindowController::fill(const Content& content, Stamp& stamp) {
  window();
  prompt_ = content.prompt;
  messageText_->setText(QString::fromStdString(text(content.title)).toUpper());
  informativeText_->setText(QString::fromStdString(text(content.explanation)));
  QPixmap picture;
  if (!environment_.picturesFolder.empty()) {
    const std::filesystem::path file = std::filesystem::path(environment_.picturesFolder) / (std::string(content.picture) + ".png");
    if (!picture.load(QString::fromStdString(file.string())))
      corv::trace(kTag, 0, "the prompt's picture %s cannot be read: the prompt shows none", file.c_str());
  }
  imageView_->setPixmap(picture);
  // A picture that was not loaded is null; hiding its label keeps the layout from reserving room
  // for it.
  imageView_->setVisible(!picture.isNull());
  okButton_->setText(QString::fromStdString(text(content.okTitle)));
  // The three values go in through a single arg call, which replaces the markers in one pass: a
  // percent sequence inside the address, such as %20, is not taken for a marker. The texts are
  // escaped because the label reads them as rich text.
  const QString help = QString::fromStdString(text("If you have any issues completing this step, please ")).toHtmlEscaped() +
                       // The rich text takes a link's colour from the application's palette
                       // when it reads the anchor, not from the label's: it is named here.
                       QStringLiteral("<a href=\"%1\" style=\"color: %3;\">%2</a>")
                           .arg(QString::fromStdString(environment_.helpPages.supportSite).toHtmlEscaped(),
                                QString::fromStdString(text("visit our support page")).toHtmlEscaped(),
                                kBrandCyan.name());
  linkText_->setText(help);
  cancelButton_->setText(QString::fromStdString(text("CANCEL")));
  window_->setWindowTitle(messageText_->text());
  // Allows showWindow to put the window up; closePrompt takes this back when it closes the window.
  filled_ = true;
  fitToContent();
  stamp = environment_.loop->now();
}

void QBUserPermissionsWindowController::fitToContent() {
  // The texts wrap, so the height the window needs follows from its width, which the
  // toolkit does not work out for a window of its own: it is set here, for each prompt's
  // content (also while the window shows, as the walk changes the prompt).
  QLayout* layout = window_->layout();
  // The labels have just changed, so cached sizes are dropped and the layout is redone before it
  // is measured.
  layout->invalidate();
  layout->activate();
  // kContentWidth is the least width. The height is then asked for exactly this width, because the
  // width decides how many lines the texts wrap into.
  const int width = std::max(kContentWidth, layout->minimumSize().width());
  const int height = layout->totalHeightForWidth(width);
  // Taken before the resize: frameGeometry includes the window manager's decoration and size does
  // not, so the difference is what the decoration adds.
  const QSize frameMargins = window_->frameGeometry().size() - window_->size();
  window_->setMinimumSize(width, height);
  window_->resize(width, height);
  if (!window_->isVisible()) {
    // Put up before it had a prompt: it shows now, so that the window manager places it
    // by the size of its content.
    if (showingWindow_) {
      window_->show();
      window_->raise();
    }
    return;
  }
  // A window that shows and grew stays on its screen: it moves up and left as far as its
  // larger frame needs.
  QScreen* screen = window_->screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QRect frame(window_->frameGeometry().topLeft(), QSize(width, height) + frameMargins);
  // QRect::right() is one less than left plus width, hence the + 1. On a screen from 0 to 1919, a
  // frame 500 wide at 1700 gets min(1700, 1920 - 500) = 1420 and moves there. For a frame wider
  // than the screen the inner value falls below room.left(), and the outer maximum keeps the left
  // edge in view. The top works the same way.
  const int left = std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width()));
  const int top = std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height()));
  if (left != frame.left() || top != frame.top()) window_->move(left, top);
}

void QBUserPermissionsWindowController::showAccessibilityPrompt() { fill(kAccessibilityContent, accessibilityTimeStamp_); }
void QBUserPermissionsWindowController::internalShowInputMonitoringPrompt() {
  fill(kInputMonitoringContent, inputMonitoringTimeStamp_);
}
void QBUserPermissionsWindowController::showDEXTActivationPrompt() {
  fill(kDriverExtensionContent, dextApprovalTimeStamp_);
}
void QBUserPermissionsWindowController::showLoginItemsPrompt() { fill(kLoginItemsContent, loginItemsApprovalTimeStamp_); }
// Fills the window without the installer, state and time checks and does not call showWindow, so
// the content appears at once only if the window is already up or waiting for a prompt.
void QBUserPermissionsWindowController::showInputMonitoringPrompt() {
  promptState_ = kPromptStateInputMonitoring;
  internalShowInputMonitoringPrompt();
}

// ---- window ----

QWidget* QBUserPermissionsWindowController::window() {
  // Built on first use and then kept, as closePrompt closes the window without deleting it. The
  // labels and buttons are its children and are deleted with it, so their raw pointers hold as
  // long as window_ does.
  if (window_) return window_.get();
  window_ = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
  window_->setObjectName("QBUserPermissionsWindow");
  window_->setAutoFillBackground(true);
  QPalette background = window_->palette();
  background.setColor(QPalette::Window, kBackground);
  background.setColor(QPalette::WindowText, Qt::white);
  window_->setPalette(background);
  auto* layout = new QVBoxLayout(window_.get());
  messageText_ = new QLabel(window_.get());
  messageText_->setObjectName("messageText");
  QFont title(QStringLiteral("CorvText"), 18, QFont::Bold);
  messageText_->setFont(title);
  QPalette cyan = messageText_->palette();
  cyan.setColor(QPalette::WindowText, kBrandCyan);
  messageText_->setPalette(cyan);
  messageText_->setWordWrap(true);
  // The explanation ends with the command to type: its lines end at spaces only, and the
  // person selects and copies the command from it.
  informativeText_ = new corv::WholeWordText(window_.get());
  informativeText_->setObjectName("informativeText");
  informativeText_->setFont(QFont(QStringLiteral("CorvText"), 14));
  imageView_ = new QLabel(window_.get());
  imageView_->setObjectName("imageView");
  linkText_ = new QLabel(window_.get());
  linkText_->setObjectName("linkText");
  linkText_->setTextFormat(Qt::RichText);
  linkText_->setFont(QFont(QStringLiteral("CorvText"), 14));
  // linkActivated depends on this: with it on, the label opens the address itself and sends no
  // signal.
  linkText_->setOpenExternalLinks(false);
  linkText_->setWordWrap(true);
  // A click on the link is the controller's: the address of the link itself is not opened.
  QObject::connect(linkText_, &QLabel::linkActivated, window_.get(), [this](const QString&) { linkClicked(); });
  okButton_ = new QPushButton(window_.get());
  okButton_->setObjectName("okButton");
  cancelButton_ = new QPushButton(window_.get());
  cancelButton_->setObjectName("cancelButton");
  // The window is the context object, so the connection ends when the window is destroyed.
  QObject::connect(okButton_, &QPushButton::clicked, window_.get(), [this] { onOK(); });
  QObject::connect(cancelButton_, &QPushButton::clicked, window_.get(), [this] { onCancel(); });
  layout->addWidget(messageText_);
  layout->addWidget(informativeText_);
  layout->addWidget(imageView_, 0, Qt::AlignHCenter);
  layout->addWidget(linkText_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  buttons->addWidget(okButton_);
  layout->addLayout(buttons);
  return window_.get();
}

// From kModalPanelLevel upward the window stays on top; below that it stacks like an ordinary one.
// Before the window exists only windowLevel_ is kept, and window() starts out with the on-top
// flag.
void QBUserPermissionsWindowController::setWindowLevel(int level) {
  windowLevel_ = level;
  if (!window_) return;
  const bool visible = window_->isVisible();
  // Changing a window's flags hides it: it is shown again where it was visible.
  window_->setWindowFlag(Qt::WindowStaysOnTopHint, level >= kModalPanelLevel);
  if (visible) window_->show();
}

// showingWindow_ says that a prompt is wanted, not that the window can be seen: it becomes true
// even when there is no content yet, and fitToContent reads it to show the window as soon as fill
// has run.
void QBUserPermissionsWindowController::showWindow() {
  window();
  setWindowLevel(kModalPanelLevel);
  showingWindow_ = true;
  observeApplications();
  // Without a prompt yet it shows once it has one (fitToContent).
  if (!filled_) return;
  window_->show();
  window_->raise();
}

void QBUserPermissionsWindowController::observeApplications() {
  if (applicationsToken_ || !environment_.observeApplications) return;
  corv::trace(kTag, 2, "observeApplications called in accessibility");
  applicationsToken_ = environment_.observeApplications(
      [this](const std::string& identifier, std::uint32_t pid) { frontmostApplicationChanged(identifier, pid); });
  // A null token would read as not observing, and the next showWindow would register a second
  // time; this placeholder marks the registration as made until unObserveApplications drops it.
  if (!applicationsToken_) applicationsToken_ = std::make_shared<int>(0);
}

void QBUserPermissionsWindowController::unObserveApplications() {
  if (!applicationsToken_) return;
  corv::trace(kTag, 2, "unObserveApplications called in accessibility");
  applicationsToken_.reset();
}

void QBUserPermissionsWindowController::openAddress(const std::string& address) {
  if (address.empty()) {
    corv::trace(kTag, 0, "no help address is set: nothing is opened");
    return;
  }
  // A missing launcher and a failed start both end in a trace; the callers are not told and carry
  // on.
  if (!environment_.launcher || !environment_.launcher->launch({"xdg-open", address}, false))
    corv::trace(kTag, 0, "xdg-open could not be started for %s", address.c_str());
}

// The help page is opened before closePrompt, which may fill in the next prompt and so change
// prompt_, from which supportURLString chooses. The switch only writes traces; the walk moves on
// in closePrompt.
void QBUserPermissionsWindowController::onOK() {
  corv::trace(kTag, 2, "[QBUserPermissionsWindowController] onOK");
  // No settings page grants these on this system: OK opens the help page of the prompt.
  openAddress(supportURLString(environment_.countryCode ? environment_.countryCode() : std::string()));
  switch (promptState_) {
    case kPromptStateAccessibility:
      corv::trace(kTag, 2, "-- we are currently showing the custom accessibility prompt.");
      break;
    case kPromptStateInputMonitoring:
      corv::trace(kTag, 2, "-- we are currently showing the custom input monitoring prompt.");
      break;
    case kPromptStateDriverExtension:
      corv::trace(kTag, 2, "-- we are currently showing the custom DEXT approve prompt.");
      break;
    case kPromptStateLoginItems:
      corv::trace(kTag, 2, "-- we are currently showing the Allow Background prompt.");
      break;
    default:
      break;
  }
  closePrompt();
}

// Declines the present prompt only: closePrompt still tries the next one in the walk.
void QBUserPermissionsWindowController::onCancel() {
  corv::trace(kTag, 2, "[QBUserPermissionsWindowController] onCancel");
  closePrompt();
}

// showingWindow_ is lowered first, and a request that puts up the next prompt raises it again
// through showWindow; the end of the method goes by that to close the window or leave it up with
// its new content. For example, closing the accessibility prompt with input monitoring granted
// falls through to the driver extension; if its activation was not requested either, the state
// becomes none and the window closes.
void QBUserPermissionsWindowController::closePrompt() {
  unObserveApplications();
  showingWindow_ = false;
  switch (promptState_) {
    case kPromptStateAccessibility:
      promptState_ = kPromptStateInputMonitoring;
      // False covers a running installer and a prompt shown too recently as well as a grant
      // already given; in each case the walk goes on to the driver extension.
      if (requestInputMonitoringIfNeeded()) break;
      corv::trace(kTag, 2,
                  "-- we don't need (or can't) show the input monitoring prompt. Closing our custom prompt.");
      [[fallthrough]];
    case kPromptStateInputMonitoring:
      promptState_ = kPromptStateDriverExtension;
      if (requestDEXTApprovalIfNeeded()) break;
      corv::trace(kTag, 2, "-- we don't need (or can't) show the DEXT activation prompt. Closing our custom prompt.");
      promptState_ = kPromptStateNone;
      break;
    case kPromptStateDriverExtension:
      promptState_ = kPromptStateNone;
      corv::trace(kTag, 2, "Closing our custom prompt.");
      break;
    case kPromptStateLoginItems:
      promptState_ = kPromptStateNone;
      // Cleared so that a later request can ask again while the login item is still switched off.
      if (environment_.userDefaults) environment_.userDefaults->set(kLoginItemsShownKey, false);
      corv::trace(kTag, 2, "Closing our custom prompt.");
      break;
    default:
      break;
  }
  // A pending installer wait ends with the prompt.
  if (timer_) timer_->cancel();
  timer_.reset();
  if (!showingWindow_ && window_) {
    window_->close();
    filled_ = false;  // the next time it is put up, it waits for its prompt
  }
}

// Goes by the content last filled in, not by promptState_, which may already name a prompt that
// did not come up. The country matters only for the permission pages: "JP" gives the Japanese one,
// while an empty code or any other gives the general one.
std::string QBUserPermissionsWindowController::supportURLString(const std::string& countryCode) const {
  if (prompt_ == kPromptDriverExtension) return environment_.helpPages.driverExtensionHelp;
  return countryCode == "JP" ? environment_.helpPages.permissionHelpJapan : environment_.helpPages.permissionHelp;
}

// Opens the same page as OK, but the prompt is not closed: showingWindow_ stays true, so
// applicationDidBecomeActive can put the window back on top.
void QBUserPermissionsWindowController::linkClicked() {
  openAddress(supportURLString(environment_.countryCode ? environment_.countryCode() : std::string()));
  // The browser comes in front of the prompt.
  setWindowLevel(kNormalLevel);
  // Comes after the level change, which may hide the window and show it again and so could undo an
  // earlier lowering.
  if (window_) window_->lower();
}

void QBUserPermissionsWindowController::applicationDidBecomeActive() {
  if (showingWindow_) setWindowLevel(kModalPanelLevel);
}

void QBUserPermissionsWindowController::frontmostApplicationChanged(const std::string& identifier, std::uint32_t pid) {
  corv::trace(kTag, 2, "frontmostApplicationDidChange called in Accessibility: showingWindow: %d",
              showingWindow_ ? 1 : 0);
  // Also what makes window_ usable below: showingWindow_ turns true only in showWindow, after the
  // window has been created.
  if (!showingWindow_) return;
  corv::trace(kTag, 2, "New frontmost app: %s", identifier.c_str());
  // The agent has no Desktop Entry of its own: its windows are known by its process.
  const bool ours = identifier == kAgentIdentifier || identifier == kSettingsHostIdentifier ||
                    pid == static_cast<std::uint32_t>(::getpid());
  if (ours) {
    setWindowLevel(kModalPanelLevel);
    window_->raise();
    window_->update();
    return;
  }
  // With another application in front the window gives up its place on top and goes behind, and
  // listeners are sent "Lower". Coming back to one of the agent's own windows, handled above,
  // posts nothing.
  setWindowLevel(kNormalLevel);
  window_->lower();
  window_->update();
  if (environment_.notifications) environment_.notifications->post(kLevelChangeNotification, "Lower", {});
}

}  // namespace agent
