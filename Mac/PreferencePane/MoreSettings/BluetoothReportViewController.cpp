/*
 * Builds the page's widgets when the view is first asked for and refills their texts and fonts
 * each time the view receives a Show event. A click on a box decides whether the send button is
 * enabled; a click on that button turns the ticked boxes into a dictionary, passes it to the
 * daemon proxy if there is one, and shows the thanks until a loop timer hides them. Clicked links
 * carry a short host name that is looked up in a table and exchanged for an address from the
 * settings. Widgets are held through QPointer, so a view destroyed by its parent reads as null
 * here.
 */
#include "Mac/PreferencePane/MoreSettings/BluetoothReportViewController.h"

#include <QEvent>
#include <QVBoxLayout>
#include <chrono>
#include <stdexcept>

#include "Mac/Common/AppKitAdditions/NSFont+CorvaneAdditions.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "Untagged";


// Falls back to the best UI font of the same size when the named face is not installed, so callers
// need no case for a missing font.
QFont brandFont(const char* name, double points) {
  if (auto font = CorvaneFonts::installedFont(name, points)) return *font;
  return CorvaneFonts::bestUIFontOfSize(points);
}
}  // namespace

// The checks read context_ and not the parameter, which has already been moved from. A null link
// is accepted here, because onSendReport tests it before each use.
BluetoothReportViewController::BluetoothReportViewController(Context context, const PaneResources& resources)
    : context_(std::move(context)), resources_(resources) {
  if (!context_.loop) throw std::invalid_argument("the Bluetooth report page needs the window's loop");
  if (!context_.controlTexts) throw std::invalid_argument("the Bluetooth report page needs the texts its controls read");
  if (!context_.isJapaneseLocale)
    throw std::invalid_argument("the Bluetooth report page needs to know whether the window shows Japanese");
  if (!context_.openLink) throw std::invalid_argument("the Bluetooth report page needs what opens its links");
}

QString BluetoothReportViewController::localized(const char* key) const { return paneLocalizedString(resources_, key); }

// The key is localized first and the brand tokens are replaced in the result, so a translation has
// to keep tokens such as %CorvBrand%.
QString BluetoothReportViewController::branded(const char* key) const {
  return QString::fromStdString(
      Branded::brandedString(localized(key).toStdString(), corv::Locale::current(), resources_.brandDomains()));
}

// Deleting the view also deletes the controls created under it. If a parent has already destroyed
// the view, the QPointer is null and the delete does nothing.
BluetoothReportViewController::~BluetoothReportViewController() {
  if (thanksTimer_) thanksTimer_->cancel();
  delete view_.data();
}

// The page is built on the first call, and again if its widget has since been destroyed. setupView
// runs here too, so the texts are set before the first Show event arrives.
QWidget* BluetoothReportViewController::view() {
  if (!view_) {
    loadView();
    setupView();
  }
  return view_;
}

// The delegate is not owned: it must outlive the page or be replaced by null, which
// webviewDidFinishLoading tolerates.
bool BluetoothReportViewController::setDelegate(MoreSettingsControllerDelegateProtocol* delegate) {
  delegate_ = delegate;
  return true;
}

void BluetoothReportViewController::loadView() {
  view_ = new QWidget;
  view_->setObjectName("BluetoothReportView");
  corv::ui::UIStrings::attach(*view_, context_.controlTexts);
  view_->installEventFilter(this);
  auto* layout = new QVBoxLayout(view_);
  layout->setContentsMargins(20, 10, 20, 10);
  titleField_ = new QLabel(view_);
  explanationField_ = new CorvaneWebKitTextField(view_);
  layout->addWidget(titleField_);
  layout->addWidget(explanationField_);
  for (size_t i = 0; i < std::size(kProblems); ++i) {
    checkboxes_[i] = new CorvaneCheckboxView(view_);
    // With this as the context object, Qt drops the connection when the controller goes, so the
    // lambda cannot run on a destroyed page.
    QObject::connect(checkboxes_[i], &QAbstractButton::clicked, this, [this] { onCheckbox(); });
    layout->addWidget(checkboxes_[i]);
  }
  sendReportButton_ = new CorvaneRoundedButtonView(view_);
  sendReportButton_->setObjectName("sendReportButton");
  QObject::connect(sendReportButton_, &QAbstractButton::clicked, this, [this] { onSendReport(); });
  layout->addWidget(sendReportButton_);
  privacyPolicyTextField_ = new CorvaneWebKitTextField(view_);
  faqTextField_ = new CorvaneWebKitTextField(view_);
  thanksText_ = new QLabel(view_);
  layout->addWidget(privacyPolicyTextField_);
  layout->addWidget(faqTextField_);
  layout->addWidget(thanksText_);
  layout->addStretch();
}

// The event is only observed: the base class returns false, so the Show event still reaches the
// view.
bool BluetoothReportViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Show) viewWillAppear();
  return QObject::eventFilter(watched, event);
}

void BluetoothReportViewController::viewWillAppear() { setupView(); }

// Has to stay repeatable, since it runs once after loadView and again at each Show. It therefore
// only sets properties and creates no widgets or connections.
void BluetoothReportViewController::setupView() {
  paneLog(kTag, 3, "BluetoothReportViewController setupView called");
  titleField_->setFont(brandFont("CorvText-Bold", 18));
  titleField_->setStyleSheet("color: white;");
  titleField_->setWordWrap(true);
  titleField_->setText(localized("Experiencing Bluetooth connectivity issues? Let us know"));

  // The delegate is in place before the texts are set below, so even a load that finished at once
  // would be counted.
  for (CorvaneWebKitTextField* field :
       {explanationField_.data(), privacyPolicyTextField_.data(), faqTextField_.data()}) {
    field->fontName = "CorvText-Regular";
    field->fontSize = 14;
    field->fontColor = QColor(Qt::white);
    // Links in the bold face, white as the text: the sheet's grey leaves no colour readable.
    field->linkColor = QColor(Qt::white);
    field->setDelegate(this);
  }
  // The host in the link is a key, not a real site: linkClicked compares it with kLinkPages, so
  // translations must leave it unchanged.
  explanationField_->setText(branded(
      "If you experience Bluetooth connectivity issues with your %CorvBrand% device, please select the issues that "
      "apply below and send us a feedback report. The feedback report collects information about Bluetooth "
      "connectivity on the computer. To see what a report contains, <a href='https://support'>click here.</a>"));

  for (size_t i = 0; i < std::size(kProblems); ++i) {
    CorvaneCheckboxView* box = checkboxes_[i];
    box->checkboxCellTextOffsetY = -1.0;
    box->checkboxCellTextOffsetX = 10.0;
    box->textFieldFontSize = 16;
    box->setFont(brandFont("CorvText-Regular", 16));
    box->setTitle(localized(kProblems[i].title));
  }
  // The lag box is titled through the style-honouring setter as well.
  checkboxes_[std::size(kProblems) - 1]->setTitleHonoringStyleSettings(localized(kProblems[2].title));

  sendReportButton_->setTitle(localized("SEND FEEDBACK REPORT"));
  privacyPolicyTextField_->setText(branded("By sending us this report, you agree to %CorvBrand%'s <a href='https://privacy'>privacy policy.</a>"));
  faqTextField_->setText(localized("To learn more about Bluetooth issues, <a href='https://faq'>visit FAQ.</a>"));

  thanksText_->setFont(brandFont("CorvText-Regular", 14));
  thanksText_->setStyleSheet("color: white;");
  thanksText_->setText(localized("Thanks for your feedback!"));
  // A child hidden explicitly stays hidden when its parent is shown; without this the thanks would
  // appear together with the page.
  thanksText_->setHidden(true);
  sendReportButton_->setEnabled(false);
}

// Looks at all the boxes, not just the one clicked: with two ticked, unticking one leaves the
// button enabled.
void BluetoothReportViewController::onCheckbox() {
  bool anyOn = false;
  for (const auto& box : checkboxes_) anyOn = anyOn || box->state() == CorvaneCheckboxView::On;
  sendReportButton_->setEnabled(anyOn);
}

// With the first and third boxes ticked the result holds cannotPairDeviceWithBluetooth and
// bluetoothLag; with none ticked it is empty.
plist::Dictionary BluetoothReportViewController::reportDictionary() const {
  plist::Dictionary report;
  for (size_t i = 0; i < std::size(kProblems); ++i)
    if (checkboxes_[i]->state() == CorvaneCheckboxView::On) report.set(kProblems[i].reportKey, plist::Value(true));
  return report;
}

void BluetoothReportViewController::onSendReport() {
  paneLog(kTag, 3, "BluetoothReportViewController onSendReport called");
  // Must be read before the boxes are cleared below, or the report would be empty.
  plist::Dictionary report = reportDictionary();
  sendReportButton_->setEnabled(false);
  if (auto proxy = context_.link ? context_.link->daemonProxy() : nullptr)
    proxy->sendBluetoothReportWithDictionary(report);
  thanksText_->setHidden(false);
  for (const auto& box : checkboxes_) box->setState(CorvaneCheckboxView::Off);
  sendReportButton_->setEnabled(false);
  // A second send restarts the wait: for sends at 0 s and 2 s the thanks go at 5 s, where the
  // first timer would have hidden them at 3 s.
  if (thanksTimer_) thanksTimer_->cancel();
  // The timer holds a guarded pointer to the label instead of the controller, so a label destroyed
  // in the meantime is simply skipped.
  QPointer<QLabel> thanks = thanksText_;
  auto delay = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(kThanksSeconds));
  thanksTimer_ = context_.loop->addTimer(delay, [thanks] {
    if (thanks) thanks->setHidden(true);
  });
}

// The locale is asked at each click. A click on the privacy link reads
// productPrivacyPolicyURLJapan for a Japanese window and productPrivacyPolicyURL otherwise. A host
// that is not in the table opens nothing.
void BluetoothReportViewController::linkClicked(const QUrl& url) {
  const std::string host = url.host().toStdString();
  for (const LinkPage& page : kLinkPages) {
    if (host != page.host) continue;
    const bool japanese = context_.isJapaneseLocale();
    auto address = context_.addresses.getString(japanese ? page.japaneseAddressKey : page.addressKey);
    if (address.empty()) {
      paneLog(kTag, 0, "no address is set for the \"%s\" page (%s)", page.host,
              japanese ? page.japaneseAddressKey : page.addressKey);
      return;
    }
    QUrl target(QString::fromStdString(address));
    // QUrl gives the scheme in lower case, so capitals in the setting do not matter. An address
    // without a scheme can still be a valid QUrl, and is refused here by its empty scheme.
    if (!target.isValid() || (target.scheme() != "https" && target.scheme() != "http")) {
      paneLog(kTag, 0, "the address of the \"%s\" page is not a web address", page.host);
      return;
    }
    context_.openLink(target);
    return;
  }
}

// The set counts distinct fields, so a field that loads again, as after a new setupView, does not
// raise the count. The flag is set even without a delegate; one set later is not called and has to
// read allWebKitTextFieldsLoaded().
void BluetoothReportViewController::webviewDidFinishLoading(CorvaneWebKitTextField* field) {
  setLoadedWebKitTextFields_.insert(field);
  paneLog(kTag, 3, "webview %p finished loading. How many loaded: %d", static_cast<void*>(field),
          static_cast<int>(setLoadedWebKitTextFields_.size()));
  if (setLoadedWebKitTextFields_.size() == 3 && !allWebKitTextFieldsLoaded_) {
    allWebKitTextFieldsLoaded_ = true;
    if (delegate_) delegate_->viewDidFinishLoading();
  }
}

}  // namespace prefpane
