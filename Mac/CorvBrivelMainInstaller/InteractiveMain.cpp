// The interactive installation as a program: Qt application, the slide window, the
// elevated helper through pkexec.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <cstdlib>

#include "Mac/CorvBrivelMainInstaller/InstallHelper.h"
#include "Mac/CorvBrivelMainInstaller/InstallerCore.h"
#include "Mac/CorvBrivelMainInstaller/InteractiveInstaller.h"
#include "Mac/CorvBrivelMainInstaller/QtMainLoop.h"
#include "Mac/CorvBrivelMainInstaller/QuietInstallation.h"
#include "Mac/CorvBrivelMainInstaller/SuitePackage.h"
#include "Platform/desktop/SpawnLauncher.h"
#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/InProcessNotificationCenter.h"

namespace {

namespace fs = std::filesystem;

class MessageBoxFailureNotice final : public setup::FailureNotice {
 public:
  void showFailureNotice(const std::string& message) override {
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), QString::fromStdString(message), QMessageBox::Ok);
    // The message may name a path the user chose: shown as it is, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }
};

}  // namespace

int runInteractiveInstaller(int argc, char** argv) {
  QApplication app(argc, argv);
  setup::QtMainLoop loop;
  runloop::RunLoop::setMain(&loop);
  const setup::SetupLog log = setup::SetupLog::standard();

  std::unique_ptr<ipc::NotificationCenter> notifications;
  try {
    notifications = std::make_unique<ipc::DBusNotificationCenter>();
  } catch (const std::exception& e) {
    log.toConsole(std::string("CorvBrivel Installer: no session bus (") + e.what() + ")");
    notifications = std::make_unique<ipc::InProcessNotificationCenter>();
  }
  std::error_code ec;
  const fs::path programFolder = fs::read_symlink("/proc/self/exe", ec).parent_path();

  setup::InteractiveSettings settings;
  settings.localeIdentifier = argv[1];
  // The interface language follows the first argument (English when it names no locale).
  if (setup::isLocaleIdentifier(settings.localeIdentifier)) {
    QLocale::setDefault(QLocale(QString::fromStdString(settings.localeIdentifier)));
  } else {
    settings.localeIdentifier = "en";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    settings.home = home;
  } else if (const passwd* user = ::getpwuid(::getuid())) {
    settings.home = user->pw_dir;
  }
  settings.package = programFolder / setup::kSuitePackageFileName;
  settings.helper = setup::kInstallHelperPath;

  desktop::SpawnLauncher launcher;
  setup::SpawnedPackageManager elevation(loop);
  MessageBoxFailureNotice failureNotice;
  setup::InstallerServices services{loop, launcher, elevation, failureNotice, *notifications, log,
                                    [&loop] { loop.stop(); }};
  // An interactive run starts from unmanaged settings: the helper resets a managed file.
  setup::BVIInstallerWindowController window(settings, services);
  window.windowDidLoad();
  loop.run();
  return 0;
}
