/*
 * Builds and runs the installer's steps, from a timed intro to success, or to a page that says why
 * nothing was installed. Slides change by passing the next slide's name to onNext_, while
 * installing, cancelling and quitting go through the controller. The constructors only lay out
 * texts and buttons; timers and the installation itself start in viewDidLoad. The progress slide
 * is the delicate one: its timers and the install callback can fire late, so each is cancelled or
 * checks that the slide still exists.
 */
#include "Mac/CorvBrivelMainInstaller/Slides.h"

#include <QLocale>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "Platform/desktop/Launcher.h"

namespace setup {

// Works out the region and localization string once, from the controller's settings, before a
// subclass adds its texts: text() needs japanRegion_ to choose the tokens. "en-JP" gives "en_JP",
// "zh-Hans-CN" gives "zh-Hans" and "en_US" gives "en". The layout must also exist by then, since
// the add methods append to it.
Slide::Slide(std::string name, BVIInstallerWindowController& controller, Next onNext)
    : controller_(controller), onNext_(std::move(onNext)), name_(std::move(name)) {
  const QLocale locale(QString::fromStdString(controller.settings().localeIdentifier));
  const QString identifier = QString::fromStdString(controller.settings().localeIdentifier);
  // The region as the identifier names it ("ja_JP", "en-JP"): QLocale guesses one otherwise.
  japanRegion_ = identifier.endsWith("_JP") || identifier.endsWith("-JP");
  localizationString_ = QLocale::languageToCode(locale.language()).toStdString();
  // The script is added only when the identifier spells it out. QLocale reports a script for plain
  // "en_US" too, which would otherwise yield "en-Latn".
  if (identifier.contains(QLatin1String("-Hans")) || identifier.contains(QLatin1String("-Hant")) ||
      identifier.contains(QLatin1String("-Latn")) || identifier.contains(QLatin1String("-Cyrl"))) {
    localizationString_ += "-" + QLocale::scriptToCode(locale.script()).toStdString();
  }
  if (japanRegion_) localizationString_ += "_JP";
  setLayout(new QVBoxLayout);
}

QString Slide::text(const std::string& english) const {
  return QString::fromStdString(updateStringForRegion(english, japanRegion_, controller_.settings().domains));
}

// The slide is the field's Qt parent, so the field is deleted with it, and also its link delegate:
// a clicked link arrives at the slide's linkClicked, which does nothing unless overridden. Fields
// and buttons stack in the order they are added.
TextField* Slide::addTextField(const std::string& english) {
  auto* field = new TextField(controller_.services().launcher, this);
  field->delegate = this;
  field->setText(text(english));
  layout()->addWidget(field);
  return field;
}

CorvButton* Slide::addButton(const std::string& english, std::function<void()> action) {
  auto* button = new CorvButton(this);
  button->setText(text(english));
  button->setMinimumHeight(44);
  // With the slide as context object, Qt drops the connection when the slide is destroyed, so an
  // action that captured the slide cannot run after it.
  QObject::connect(button, &QAbstractButton::clicked, this, [action] { action(); });
  layout()->addWidget(button);
  return button;
}

// The encoded string that is checked is the very one launched, so check and launch cannot disagree
// about the address. A refused link leaves only a log line; the user sees no message.
void Slide::openIfMakers(const QUrl& url) {
  const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
  if (!isMakersAddress(address, controller_.settings().domains)) {
    controller_.services().log.toConsole("CorvBrivel Installer: not opening " + address);
    return;
  }
  controller_.services().launcher.launch({"xdg-open", address}, false);
}

void IntroSlide::viewDidLoad() {
  timer_ = controller_.services().loop.addTimer(std::chrono::seconds(3), [this] { onNext_(welcomeViewNameKey); });
}

// The button hands over to the controller instead of calling onNext_, so what follows is decided
// there. The link takes the main domain straight from the settings, not through a token.
WelcomeSlide::WelcomeSlide(BVIInstallerWindowController& controller, Next onNext)
    : Slide(welcomeViewNameKey, controller, std::move(onNext)) {
  titleTextField = addTextField("WELCOME TO\n%CORVBRAND% BRIVEL");
  agreeTextField = addTextField("By clicking install, you agree to the terms of the<br><a href='https://www." +
                                controller.settings().domains.main +
                                "/legal/eula.html'>End User License Agreement</a>.");
  button = addButton("INSTALL %CORVBRAND% BRIVEL", [&controller] { controller.installBrivel(); });
}

void WelcomeSlide::linkClicked(const QUrl& url) {
  // A relative link such as "legal/eula.html" has no scheme and gives a desktop opener nothing to
  // resolve it against, so it is dropped.
  if (url.scheme().isEmpty() || url.scheme() == "applewebdata") return;
  controller_.services().launcher.launch({"xdg-open", url.toString(QUrl::FullyEncoded).toStdString()}, false);
}

AnalyticsSlide::AnalyticsSlide(BVIInstallerWindowController& controller, Next onNext)
    : Slide(analyticsViewNameKey, controller, std::move(onNext)) {
  text1 = addTextField("Help %CorvBrand% improve its products and services by automatically sending diagnostics and usage data.");
  improveText = addTextField("HELP US IMPROVE\nOUR PRODUCTS");
  text2 = addTextField(
      "This can be changed from the More button on %CorvBrand% Brivel.\nLearn more about %CorvBrand%&apos;s <a "
      "href='https://www.%corvdomain%/legal/product-privacy-policy.html'>Privacy Policy</a>.");
  yesButton = addButton("YES, SHARE ANALYTICS DATA", [this] { continueWithAnalytics(); });
  noButton = addButton("NO THANKS", [this] { continueWithoutAnalytics(); });
}

// The answer is stored before moving on, because the progress slide starts the installation as
// soon as it loads. The same order holds for the refusal below.
void AnalyticsSlide::continueWithAnalytics() {
  controller_.core().analytics = true;
  onNext_(progressViewNameKey);
}

void AnalyticsSlide::continueWithoutAnalytics() {
  controller_.core().analytics = false;
  onNext_(progressViewNameKey);
}

ProgressSlide::ProgressSlide(BVIInstallerWindowController& controller, Next onNext)
    : Slide(progressViewNameKey, controller, std::move(onNext)), notify_(controller.services().notifications) {
  indicator = new CorvaneProgressIndicator(false, this);
  indicator->setFixedSize(64, 64);
  layout()->addWidget(indicator);
  installText = addTextField("INSTALLING\n%CORVBRAND% BRIVEL");
  text2 = addTextField("%CorvBrand% Brivel allows you to customize and get\nthe most out of your %CorvBrand% devices.");
  cancelButton = addButton("CANCEL INSTALLATION", [&controller] { controller.cancelInstallation(); });
}

// Both timers call back with a bare this, so they must not outlive the slide. Either may be empty:
// the first when the installation did not start, the second unless it failed.
ProgressSlide::~ProgressSlide() {
  *alive_ = false;
  if (timer_) timer_->cancel();
  if (timerWaitingForDaemon_) timerWaitingForDaemon_->cancel();
}

// Starts the installation and returns; the result comes later through the callback, which ends in
// processDone. If install() returns false, the slide gives way to the one that explains why.
void ProgressSlide::viewDidLoad() {
  InstallerServices& services = controller_.services();
  indicator->setNewStyle(true);
  installing_ = true;
  // Registered before install() so that a notification sent while it runs is not missed. The
  // handler only logs, and holds its own copy of the log instead of the slide.
  notify_.registerDispatch(kUpAndRunningNotification, notifyToken_, services.loop, [log = services.log](int) {
    log.toConsole("Received notification from daemon. Installer can now quit.");
  });
  // The callback may come after the slide is gone. The weak pointer expires with alive_, the
  // slide's own member, so no member may be touched before it is checked. The result is logged
  // either way.
  std::weak_ptr<bool> alive = alive_;
  const bool started = controller_.core().install([this, alive, &services](int status) {
    services.log.toSystem(status != 0 ? "CorvBrivel Installer: installer returned failure."
                                      : "CorvBrivel Installer: installer returned success.");
    if (alive.expired()) return;
    installing_ = false;
    // processDone can replace the slide, so it runs as a task of the loop. The slide may disappear
    // before that task's turn, hence the second check.
    services.loop.perform([this, alive, status] {
      if (!alive.expired()) processDone(status);
    });
  });
  if (started) {
    indicator->startAnimating();
    timer_ = services.loop.addTimer(kLongerTextsDelay, [this] { installationWillTakeALittleLonger(); });
  } else {
    services.log.toSystem("Unable to to install!!!");
    installing_ = false;
    onNext_(notInstalledViewNameKey);  // replaces this slide once this returns
  }
}

void ProgressSlide::installationWillTakeALittleLonger() {
  installText->setText(text("INSTALLATION\nIN PROGRESS"));
  text2->setText(text("Please wait, this process may take a few minutes."));
}

void ProgressSlide::processDone(int status) {
  InstallerServices& services = controller_.services();
  services.log.toSystem("CorvBrivel Installer: processDone.");
  // Without this, an installation that ends within the 60 seconds could still get the "few
  // minutes" text afterwards.
  if (timer_) {
    services.log.toSystem("CorvBrivel Installer: invalidating existing timer.");
    timer_->cancel();
    timer_.reset();
  }
  indicator->stopAnimating();
  // Asked before the status is looked at: a pending quit wins even over a successful installation,
  // and then neither the success slide nor the failure notice appears.
  if (controller_.quitPending()) {
    controller_.installationEnded();  // quits: nothing after this
    return;
  }
  if (status == 0) {
    onNext_(successViewNameKey);  // replaces this slide: nothing after this
    return;
  }
  services.failureNotice.showFailureNotice(text("Sorry, %CorvBrand% Brivel could not be installed.").toStdString());
  // After a failure the slide stays up for kWaitForAgent, 60 seconds, and then quits by itself.
  timerWaitingForDaemon_ = services.loop.addTimer(kWaitForAgent, [this, log = services.log] {
    log.toConsole("We timed out waiting for the daemon to be ready. Bailing out of installer.");
    quitInstaller();
  });
}

void ProgressSlide::quitInstaller() {
  InstallerServices& services = controller_.services();
  services.log.toSystem("CorvBrivel Installer: quitInstaller.");
  indicator->stopAnimating();
  // Cleared before the quit is requested, so whoever asks installing() during the quit gets false.
  installing_ = false;
  services.log.toSystem("CorvBrivel Installer: we can now quit.");
  controller_.requestQuit();
}

// The button only reports the finished step through onNext_; nothing is launched from here.
SuccessSlide::SuccessSlide(BVIInstallerWindowController& controller, Next onNext)
    : Slide(successViewNameKey, controller, std::move(onNext)) {
  text1 = addTextField("%CORVBRAND% BRIVEL\nIS INSTALLED");
  text2 = addTextField("For more information visit <a href='http://www.%corvdomain%/brivel'>%corvdomain%/brivel</a>");
  button = addButton("LAUNCH %CORVBRAND% BRIVEL", [this] { onNext_(finishedNameKey); });
}

NotInstalledSlide::NotInstalledSlide(BVIInstallerWindowController& controller, Next onNext)
    : Slide(notInstalledViewNameKey, controller, std::move(onNext)) {
  text1 = addTextField("%CORVBRAND% BRIVEL\nIS NOT INSTALLED");
  // The reason names paths and a command line: shown as it is, never read as markup.
  text2 = addTextField("");
  text2->fontSize = 16;
  // Long paths have no spaces to break at, so wrapping inside a word keeps them within the field.
  text2->browser()->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Set directly instead of through text(), so tokens are not replaced in the reason. Escaping
  // turns "<locale>" into "&lt;locale&gt;", which the field then shows literally.
  text2->setText(QString::fromStdString(controller.core().whatToDo()).toHtmlEscaped());
  button = addButton("QUIT", [&controller] { controller.requestQuit(); });
}

}  // namespace setup
