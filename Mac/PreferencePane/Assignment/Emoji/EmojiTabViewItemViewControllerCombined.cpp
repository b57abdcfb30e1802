/*
 * Builds the tab's widget on the first call of view() and turns tile clicks into delegate calls.
 * viewDidLoad walks groupTitles and has addSection append each section to one grid, with a running
 * row number passed along by reference. Each button carries a tag that packs section and item, and
 * emojiButtonAction unpacks it to move the selection and to look up the code in emojiArray.
 * Because that lookup goes by index, the arrays have to keep their order once the tiles exist. A
 * single timer slot, timerButtonPressed_, holds the click that still waits to be reported.
 */
#include "Mac/PreferencePane/Assignment/Emoji/EmojiTabViewItemViewControllerCombined.h"

#include <QVBoxLayout>

#include <chrono>

#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiPickerPalette.h"
#include "Mac/PreferencePane/Assignment/Emoji/Controls/EmojiTabViewItemHeaderView.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiEditorSteps.h"
#include "Mac/PreferencePane/Assignment/Emoji/EmojiText.h"

namespace prefpane {

using emojipalette::paintDark;

namespace {
// The section takes the low 16 bits of a tag and the item the bits above, so a section index must
// stay below 65536. Section 2, item 5 gives 2 + 5 × 65536 = 327682; shifting right by 16 returns 5
// and the mask returns 2.
constexpr std::int64_t kItemShift = 16;
constexpr std::int64_t kSectionMask = 0xFFFF;
constexpr const char* kTagProperty = "corvEmojiTag";
}  // namespace

EmojiTabViewItemViewControllerCombined::EmojiTabViewItemViewControllerCombined(runloop::RunLoop& loop) : loop_(loop) {}

EmojiTabViewItemViewControllerCombined::~EmojiTabViewItemViewControllerCombined() {
  if (timerButtonPressed_) timerButtonPressed_->cancel();
  // view_ is a QPointer, so it is null here if a parent widget has already deleted the view.
  delete view_.data();
}

QWidget* EmojiTabViewItemViewControllerCombined::view() {
  if (!view_) viewDidLoad();
  return view_;
}

void EmojiTabViewItemViewControllerCombined::addSection(QGridLayout* grid, int& row, std::size_t section,
                                                        QWidget* document) {
  // With a sticky header, viewDidLoad has already put section 0's header above the scroll view;
  // adding it here would show it twice.
  if (!(stickyHeader && section == 0)) {
    auto* header = new EmojiTabViewItemHeaderView(QString::fromStdString(groupTitles[section]), document);
    headers_.emplace_back(header);
    grid->addWidget(header, row++, 0, 1, kColumns);
  }
  const auto& emoji = section < emojiArray.size() ? emojiArray[section] : std::vector<std::shared_ptr<EmojiData>>{};
  // Added even for a section without emoji, so that an index into tiles_ is the section number.
  auto& tiles = tiles_.emplace_back();
  for (std::size_t item = 0; item < emoji.size(); ++item) {
    auto* tile = new EmojiCollectionViewItem(loop_, document);
    EmojiTileButton* button = tile->emojiButton();
    button->setFont(emojitext::emojiFont(24));
    button->setText(QString::fromStdString(emoji[item] ? emoji[item]->emoji() : std::string()));
    button->setToolTipWithText(QString::fromStdString(emoji[item] ? emoji[item]->name().value_or("") : ""));
    const std::int64_t tag = static_cast<std::int64_t>(section) + (static_cast<std::int64_t>(item) << kItemShift);
    button->setProperty(kTagProperty, QVariant::fromValue<qlonglong>(tag));
    QObject::connect(button, &QPushButton::clicked, this, [this, button] { emojiButtonAction(button); });
    grid->addWidget(tile, row + static_cast<int>(item) / kColumns, static_cast<int>(item) % kColumns);
    scrollView_->watchTile(tile);
    tiles.emplace_back(tile);
  }
  // Rounds up to whole rows: 20 emoji take (20 + 8) / 9 = 3 rows, and none take 0, so the next
  // header follows directly.
  row += static_cast<int>((emoji.size() + kColumns - 1) / kColumns);
}

void EmojiTabViewItemViewControllerCombined::viewDidLoad() {
  view_ = new QWidget;
  view_->setObjectName("EmojiTabViewItemViewCombined");
  paintDark(view_);
  auto* layout = new QVBoxLayout(view_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (stickyHeader && !groupTitles.empty()) {
    auto* header = new EmojiTabViewItemHeaderView(QString::fromStdString(groupTitles[0]), view_);
    headers_.emplace_back(header);
    layout->addWidget(header);
  }
  // Needed before the addSection loop, which registers each tile with watchTile.
  scrollView_ = new EmojiScrollView(loop_, view_);
  auto* document = new QWidget;
  paintDark(document);
  auto* grid = new QGridLayout(document);
  grid->setContentsMargins(4, 0, 4, 4);
  grid->setSpacing(0);
  grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  int row = 0;
  for (std::size_t section = 0; section < groupTitles.size(); ++section) addSection(grid, row, section, document);
  scrollView_->setWidget(document);
  scrollView_->setWidgetResizable(true);
  layout->addWidget(scrollView_, 1);
  previousSelectedItem_ = nullptr;
}

std::vector<QWidget*> EmojiTabViewItemViewControllerCombined::headers() const {
  std::vector<QWidget*> all;
  for (const auto& header : headers_)
    if (header) all.push_back(header);
  return all;
}

EmojiCollectionViewItem* EmojiTabViewItemViewControllerCombined::itemAt(std::size_t section, std::size_t item) const {
  if (section >= tiles_.size() || item >= tiles_[section].size()) return nullptr;
  return tiles_[section][item];
}

void EmojiTabViewItemViewControllerCombined::selectItemAtIndex(std::int64_t tag) {
  const auto item = static_cast<std::size_t>(tag >> kItemShift);
  const auto section = static_cast<std::size_t>(tag & kSectionMask);
  EmojiCollectionViewItem* tile = itemAt(section, item);
  if (!tile || tile == previousSelectedItem_) return;
  if (previousSelectedItem_) previousSelectedItem_->setSelectedState(false);
  previousSelectedItem_ = tile;
  tile->setSelectedState(true);
}

void EmojiTabViewItemViewControllerCombined::emojiButtonAction(EmojiTileButton* sender) {
  const std::int64_t tag = sender->property(kTagProperty).toLongLong();
  // Runs before the check below, so a tile whose emoji is null is selected but reports nothing.
  selectItemAtIndex(tag);
  const auto item = static_cast<std::size_t>(tag >> kItemShift);
  const auto section = static_cast<std::size_t>(tag & kSectionMask);
  if (section >= emojiArray.size() || item >= emojiArray[section].size() || !emojiArray[section][item]) return;
  const std::string code = emojiArray[section][item]->emojiCode().value_or("");
  if (sender->clickCount() >= 2) {
    if (timerButtonPressed_) timerButtonPressed_->cancel();
    timerButtonPressed_.reset();
    if (delegate_) delegate_->emojiDoubleClickedEmojiCode(sender, code);
    return;
  }
  // The callback runs later, from the loop: the QPointers let it notice that the controller or the
  // button is gone, and code is its own copy.
  QPointer<EmojiTabViewItemViewControllerCombined> self(this);
  QPointer<EmojiTileButton> button(sender);
  timerButtonPressed_ = loop_.addTimer(emojisteps::kSingleClickWait, [self, button, code] {
    if (!self || !button) return;
    if (self->delegate_) self->delegate_->emojiValueChangedEmojiCode(button, code);
  });
}

}  // namespace prefpane
