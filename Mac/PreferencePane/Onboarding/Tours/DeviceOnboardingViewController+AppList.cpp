// The list of found applications of a device tour: a row per catalogue record (icon, name
// and publisher, check box, result icon), the marks of existing profiles and the greying
// of the applications left unchosen.

#include <QPainter>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/PreferencePane/AppSS/AppCellPalette.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PaneLog/PaneLog.h"

namespace onboarder::tours {

namespace {

constexpr int kRowHeight = 48;
constexpr int kIconSize = 22;
constexpr const char* kResultIconName = "resultIcon";

void setRowColour(QBUIAppCheckBoxCellView* cell, const QColor& colour) {
  if (!cell) return;
  cell->setTextFieldColor(colour);
  QPalette palette = cell->textField()->palette();
  palette.setColor(QPalette::Text, colour);
  palette.setColor(QPalette::WindowText, colour);
  cell->textField()->setPalette(palette);
}

// The 22 x 22 place at the row's right end, centred on its height.
QRect rightEndPlace(const QRect& frame) {
  return QRect(frame.x() + frame.width() - 32, frame.y() + 7 + (frame.height() - 32) / 2, kIconSize, kIconSize);
}

}  // namespace

void DeviceOnboardingViewController::removeResultIcons(QBUIAppCheckBoxCellView* cell) {
  if (!cell) return;
  for (QLabel* icon : cell->findChildren<QLabel*>(kResultIconName, Qt::FindDirectChildrenOnly)) delete icon;
}

QBUIAppCheckBoxCellView* DeviceOnboardingViewController::cellAtRow(int row) const {
  if (!optimizedAppsTableView_ || row < 0 || row >= optimizedAppsTableView_->rowCount()) return nullptr;
  return dynamic_cast<QBUIAppCheckBoxCellView*>(optimizedAppsTableView_->cellWidget(row, 0));
}

void DeviceOnboardingViewController::reloadOptimizedApps() {
  if (!optimizedAppsTableView_) return;
  const int count = arrayPlugins_ ? static_cast<int>(arrayPlugins_->size()) : 0;
  optimizedAppsTableView_->setRowCount(count);
  for (int row = 0; row < count; ++row) {
    optimizedAppsTableView_->setRowHeight(row, kRowHeight);
    QBUIAppCheckBoxCellView* cell = viewForRow(row);
    if (optimizedAppsTableView_->cellWidget(row, 0) != cell) optimizedAppsTableView_->setCellWidget(row, 0, cell);
  }
  optimizedAppsTableView_->clearSelection();
  // An empty list shows nothing (not an empty box): the page's text says none was found.
  optimizedAppsTableView_->setVisible(count > 0);
}

QImage DeviceOnboardingViewController::listIcon(const TourPluginEntry& entry, bool greyed) {
  if (!greyed || row_.listIcon == ListIcon::kPlain || entry.icon.isNull()) return entry.icon;
  // The record's own icon stays as it is: a darkened copy is made once per icon.
  auto [at, made] = darkenedIcons_.try_emplace(entry.icon.cacheKey());
  if (made) {
    QImage copy = entry.icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(copy.rect(), QColor(0, 0, 0, static_cast<int>(0.33 * 255 + 0.5)));
    painter.end();
    at->second = copy;
  }
  return at->second;
}

QBUIAppCheckBoxCellView* DeviceOnboardingViewController::viewForRow(int row) {
  const int count = arrayPlugins_ ? static_cast<int>(arrayPlugins_->size()) : 0;
  const int width = optimizedAppsTableView_ ? optimizedAppsTableView_->viewport()->width() : 0;
  const TourPluginEntry* entry = row >= 0 && row < count ? (*arrayPlugins_)[static_cast<std::size_t>(row)].get() : nullptr;
  const QString identifier = entry ? QString::fromStdString(entry->appBundle()) : QString();

  // A row's cell is used again for the same application.
  QBUIAppCheckBoxCellView* cell = cellAtRow(row);
  if (!cell || cell->identifier() != identifier) {
    cell = new QBUIAppCheckBoxCellView(QRect(0, 0, width, kRowHeight), optimizedAppsTableView_, hoveredApps_,
                                       identifier, true, true);
    if (entry && entry->appFound()) {
      cell->setState(!preselectedProfiles_ || preselectedProfiles_->count(entry->pluginGUID()) ? 1 : 0);
      cell->setDelegate(this);
    }
  }
  if (!entry) {
    cell->imageView()->clear();
    cell->textField()->setStringValue(QString());
    return cell;
  }

  const std::string name = entry->friendlyName();
  const std::string publisher = entry->values.getString(kEntryPublisher);
  cell->setText(QString::fromStdString(name + "\n" + publisher));

  const bool greyed =
      onboardingState_ != TourStateAppTutorials && !entry->appFound() && !entry->existingProfile();
  auto showIcon = [&](bool darkened) {
    cell->imageView()->setPixmap(QPixmap::fromImage(listIcon(*entry, darkened)));
  };
  if (row_.listIcon != ListIcon::kTintedDarkenedWhenGreyed) showIcon(greyed);
  cell->setHasImage(true);
  if (greyed) {
    if (row_.listIcon == ListIcon::kTintedDarkenedWhenGreyed) showIcon(true);
    cell->setHasCheckbox(false);
    setRowColour(cell, prefpane::appcells::grey());
  } else {
    if (row_.listIcon == ListIcon::kTintedDarkenedWhenGreyed) showIcon(false);
    cell->setHasCheckbox(!entry->existingProfile());
    setRowColour(cell, prefpane::appcells::white());
  }
  if (preselectedProfiles_ && cell->hasCheckbox())
    cell->setState(preselectedProfiles_->count(entry->pluginGUID()) ? 1 : 0);
  if (const plist::Value* result = entry->values.get(kEntryInstallResult)) {
    removeResultIcons(cell);
    addResultIcon(cell, result->asInt64().value_or(1) == 0);
    cell->setHasCheckbox(false);
  }
  return cell;
}

void DeviceOnboardingViewController::addResultIcon(QBUIAppCheckBoxCellView* cell, bool success) {
  if (!cell) return;
  const char* name = success ? "GreenCheckMark" : "RedCross";
  auto* icon = new QLabel(cell);
  icon->setObjectName(kResultIconName);
  icon->setProperty("imageName", name);
  icon->setGeometry(rightEndPlace(cell->rect()));
  icon->setScaledContents(true);
  if (services_.image)
    if (auto image = services_.image(name, false); image && !image->representations.empty())
      icon->setPixmap(QPixmap::fromImage(image->representations.back().bitmap));
  icon->show();
}

void DeviceOnboardingViewController::checkExistingApps() {
  std::weak_ptr<bool> alive = alive_;
  services_.loop->addTimer(std::chrono::seconds(1), [this, alive] {
    const auto live = alive.lock();
    if (!live || !*live || !arrayPlugins_) return;
    std::shared_ptr<TourAgentCalls> calls = services_.agent ? services_.agent->daemonProxy() : nullptr;
    if (!calls) return;
    const bool developer = calls->isDeveloperMode();
    std::vector<std::size_t> removed;
    const int rows = optimizedAppsTableView_ ? optimizedAppsTableView_->rowCount() : 0;
    for (int row = 0; row < rows && static_cast<std::size_t>(row) < arrayPlugins_->size(); ++row) {
      const auto index = static_cast<std::size_t>(row);
      const TourPluginRecord record = (*arrayPlugins_)[index];
      if (!developer && !record->whitelisted().value_or(false)) removed.push_back(index);
      if (!record->existingProfile()) continue;
      if (QBUIAppCheckBoxCellView* cell = cellAtRow(row)) {
        cell->removeSubviewsWithClass<CorvaneProgressIndicator>();
        addResultIcon(cell, true);
        cell->setHasCheckbox(false);
      }
      TourPluginEntry marked = *record;
      marked.values.set(kEntryInstallResult, plist::Value(std::int64_t{0}));
      replaceEntryAtIndex(*arrayPlugins_, index, std::move(marked));
    }
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
      arrayPlugins_->erase(arrayPlugins_->begin() + static_cast<std::ptrdiff_t>(*it));
      if (optimizedAppsTableView_) optimizedAppsTableView_->removeRow(static_cast<int>(*it));
    }
  });
}

void DeviceOnboardingViewController::grayoutUnselectedApps() {
  if (!arrayPlugins_) return;
  for (std::size_t index = 0; index < arrayPlugins_->size(); ++index) {
    QBUIAppCheckBoxCellView* cell = cellAtRow(static_cast<int>(index));
    if (cell && (*arrayPlugins_)[index]->appFound() && cell->state() == 0)
      setRowColour(cell, prefpane::appcells::grey());
  }
}

}  // namespace onboarder::tours
