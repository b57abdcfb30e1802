// AppSSPopupController: the rows of its two tables, which rows may be selected and what a
// selection, a tick or a delete click does.

#include <QFileInfo>

#include "Mac/Common/Gui/NSBundle+Icon.h"
#include "Mac/PreferencePane/AppSS/AppCellPalette.h"
#include "Mac/PreferencePane/AppSS/AppSSApplicationList.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/AppSS/QBUISeparatorRowTableCellView.h"
#include "Mac/PreferencePane/Assignment/AssignmentPictures.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"

namespace prefpane {

namespace {

// Measured from the table's right edge. With a width of 300 the badge starts at 262 and ends at
// 290, which leaves 10 pixels beside it, as many as above it.
constexpr double kBadgeInset = 38;
constexpr int kBadgeTop = 10;
constexpr int kBadgeSize = 28;

// Cuts the last suffix and no more: "Editor 2.5.app" becomes "Editor 2.5". A name passed without a
// suffix would lose what follows its last dot.
QString withoutExtension(const std::string& name) { return QFileInfo(QString::fromStdString(name)).completeBaseName(); }

}  // namespace

// Any table other than the profile table gets the application list, so callers test for a null
// table themselves. The result refers to the member: it changes when the list is replaced, and is
// empty as long as there is no list.
const std::optional<AppSSList>& AppSSPopupController::listOf(const AppSSTableView* table) const {
  return table == appListTableView_ ? deviceProfilesList_ : finalListOfApplications_;
}

int AppSSPopupController::numberOfRowsInTableView(const AppSSTableView* table) const {
  if (!table || !listOf(table)) return 0;
  return static_cast<int>(listOf(table)->size());
}

// A row outside the list gets the height 1 instead of an error.
double AppSSPopupController::heightOfRow(const AppSSTableView* table, int row) const {
  if (!table || !listOf(table) || row < 0 || static_cast<std::size_t>(row) >= listOf(table)->size()) return 1;
  return heightOfEntry((*listOf(table))[row]);
}

// Builds the table's rows anew from its list. Dropping all rows first makes the table discard its
// cell widgets, which it owns, so pointers to old cells must not be kept across this call. With no
// list the table ends up empty.
void AppSSPopupController::reloadTable(AppSSTableView* table) {
  if (!table) return;
  // The badge and the install button outlive the rows that show them.
  if (badge_ && badge_->parentWidget() && table->isAncestorOf(badge_)) badge_->setParent(nullptr);
  // Taken out before the rows are dropped, as the button would otherwise be deleted together with
  // the cell around it.
  if (installMirelleProfilesButton_ && table->isAncestorOf(installMirelleProfilesButton_))
    installMirelleProfilesButton_->setParent(nullptr);
  table->setRowCount(0);
  const int rows = numberOfRowsInTableView(table);
  table->setRowCount(rows);
  for (int row = 0; row < rows; ++row) {
    table->setRowHeight(row, static_cast<int>(heightOfRow(table, row)));
    // A row whose entry yields no view stays blank, and shouldSelectRow() then refuses to select
    // it.
    if (QWidget* view = viewForRow(table, row)) table->setCellWidget(row, 0, view);
  }
}

// Chooses the cell by the kind of entry: first the markers for spacers, labels and buttons, then
// the profiles, and what remains is an application, with a check box if it is among the
// candidates. The caller hands the result to the table, which owns it from then on.
QWidget* AppSSPopupController::viewForRow(AppSSTableView* table, int row) {
  if (!table || !listOf(table) || row < 0 || static_cast<std::size_t>(row) >= listOf(table)->size()) return nullptr;
  const AppSSListEntry& entry = (*listOf(table))[row];
  const QRect frame(0, 0, table->width(), static_cast<int>(heightOfRow(table, row)));
  const bool switchOn = enableAppSpecificSettingsThumbSwitch_ && enableAppSpecificSettingsThumbSwitch_->state() == 1;
  // A highlight belongs to the profile table alone, and there only to the selected row while the
  // switch is on.
  const bool highlighted = table == appListTableView_ && table->selectedRow() == row && switchOn;
  auto labelCell = [&](const char* identifier, const char* key, std::optional<ControlPicture> image, bool active) {
    auto* cell = new QBUIAppSSTableCellView(frame, table, hoveredRows_, identifier, false);
    cell->setText(paneLocalizedString(resources_, key));
    if (image) {
      if (auto picture = controlPicture(resources_, *image, table->devicePixelRatioF() > 1.0))
        cell->imageView()->setPixmap(*picture);
      cell->setHasImage(true);
    } else {
      cell->setHasImage(false);
    }
    cell->setTag(0);
    // A label that is no button gets no delegate and is disabled, which also makes
    // setColoringForCell() draw it grey.
    if (active) cell->setDelegate(this);
    else cell->setEnabled(false);
    return cell;
  };

  if (const std::int64_t* marker = markerOf(entry)) {
    switch (*marker) {
      case AppSSListMarkerTopEndcap:
      case AppSSListMarkerBottomEndcap:
        return new QBUISeparatorRowTableCellView(frame, -1);
      case AppSSListMarkerRunningSeparator:
      case AppSSListMarkerOtherSeparator:
        return new QBUISeparatorRowTableCellView(frame, 8);
      case AppSSListMarkerAllApplications: {
        auto* cell = labelCell("all-apps-button", "AllApplications", ControlPicture::AllApplicationsOn, true);
        setColoringForCell(cell, highlighted);
        return cell;
      }
      case AppSSListMarkerAddApplication: {
        auto* cell = labelCell("add-app-button", "AddApplication", ControlPicture::AddApplication, true);
        setColoringForCell(cell, highlighted);
        // One badge serves all reloads and moves into the cell just built. Giving a widget a new
        // parent hides it, hence the show(). Where profiles from plugins are not supported, it is
        // kept out of the table.
        if (badge_) {
          if (pluginsAreSupported()) {
            badge_->setParent(cell);
            badge_->setGeometry(static_cast<int>(table->width() - kBadgeInset), kBadgeTop, kBadgeSize, kBadgeSize);
            badge_->show();
          } else {
            badge_->setParent(nullptr);
          }
        }
        return cell;
      }
      case AppSSListMarkerMirelleAppsLabel: {
        auto* cell = labelCell("mirelle-apps-label", "Applications with profiles", std::nullopt, false);
        setColoringForCell(cell, false);
        return cell;
      }
      case AppSSListMarkerOtherAppsLabel: {
        auto* cell = labelCell("other-apps-label", "Other applications", std::nullopt, false);
        setColoringForCell(cell, false);
        return cell;
      }
      case AppSSListMarkerOtherEntry: {
        auto* cell = labelCell("other-button", "OtherEntry", std::nullopt, true);
        setColoringForCell(cell, false);
        return cell;
      }
      case AppSSListMarkerInstallMirelleProfiles:
        if (!installMirelleProfilesButton_) return nullptr;
        // The table owns and deletes what it is given as a cell, so the lasting button goes in
        // through a container made new for each reload.
        installMirelleProfilesButtonContainer_ = new QWidget();
        installMirelleProfilesButtonContainer_->resize(frame.size());
        installMirelleProfilesButton_->setParent(installMirelleProfilesButtonContainer_);
        // There is something to install only while at least one candidate is ticked;
        // checkBoxStateChanged() keeps this up to date afterwards.
        installMirelleProfilesButton_->setEnabled(!markedForInstall_.empty());
        installMirelleProfilesButton_->show();
        return installMirelleProfilesButtonContainer_;
      default:
        return nullptr;
    }
  }

  if (const auto* profile = std::get_if<plist::Dictionary>(&entry)) {
    const plist::Value* path = profile->get("path");
    const plist::Value* name = profile->get("name");
    // A profile without a path or a name, or with one that is no string, gets no cell.
    if (!path || !path->asString() || !name || !name->asString()) return nullptr;
    auto* cell = new QBUIAppSSTableCellView(frame, table, hoveredRows_, "profile", true);
    cell->setText(QString::fromStdString(*name->asString()));
    if (const auto icon = profileIcon(*profile)) cell->imageView()->setPixmap(*icon);
    cell->setDelegate(this);
    cell->setHasImage(true);
    cell->setTag(row);
    setColoringForCell(cell, highlighted);
    return cell;
  }

  // Markers and profiles have returned by now. std::get would throw for any other kind of entry,
  // so a new kind needs its own branch above this line.
  const auto& application = std::get<AppSSApplication>(entry);
  if (const auto candidates = mirellePotentials();
      candidates && std::find(candidates->begin(), candidates->end(), entry) != candidates->end()) {
    auto* cell = new QBUIAppCheckBoxCellView(frame, table, hoveredCandidates_, "mirelle-app");
    // Looked up with find(), because operator[] would add an empty record to the map for an
    // unknown application.
    const auto found = dictBundleURLtoPluginInfo_.find(fileURLString(application.path));
    const plist::Dictionary info = found == dictBundleURLtoPluginInfo_.end() ? plist::Dictionary{} : found->second;
    std::optional<QPixmap> icon;
    const std::string iconPath = info.getString("iconPath");
    if (!iconPath.empty() && QFileInfo::exists(QString::fromStdString(iconPath)))
      icon = QPixmap(QString::fromStdString(iconPath));
    // The picture named by the record comes first if its file exists; otherwise the icon of the
    // installed application is used.
    if (!icon) icon = applicationIcon(info.getString("path"), {});
    cell->setText(withoutExtension(info.getString("name")));
    if (icon) cell->imageView()->setPixmap(*icon);
    cell->setHasImage(true);
    cell->setTag(row);
    // The ticks are kept by row number, so a reload of the same list brings them back. They fit
    // only the order of rows in which they were set.
    const auto ticked = markedForInstall_.find(row);
    cell->setState(ticked != markedForInstall_.end() && ticked->second ? 1 : 0);
    cell->setDelegate(this);
    cell->setIsHoverable(true);
    setColoringForBasicCell(cell, false);
    return cell;
  }
  // Every application has its row, named by its own entry and with its own icon (when the
  // entry's icon can be found), whatever program it shares with others.
  auto* cell = new QBUIAppSSTableCellView(frame, table, hoveredRows_, "app", false);
  // The suffix is added just to be cut off again: it shields a dot within the name, so "Editor
  // 2.5" is not shortened to "Editor 2".
  cell->setText(withoutExtension(application.name + ".app"));
  if (const auto icon = entryIcon(application.desktopFile)) cell->imageView()->setPixmap(*icon);
  cell->setHasImage(true);
  cell->setTag(0);
  setColoringForCell(cell, false);
  return cell;
}

void AppSSPopupController::setColoringForCell(QWidget* cell, bool highlighted) const {
  auto* ss = dynamic_cast<QBUIAppSSTableCellView*>(cell);
  if (!ss) return;
  // Being disabled outranks the highlight: such a cell is grey even when its row is the chosen
  // one. A null or another kind of cell was skipped by the cast above.
  ss->setTextFieldColor(!ss->enabled() ? appcells::mediumGrey() : highlighted ? appcells::cyan() : appcells::white());
}

void AppSSPopupController::setColoringForBasicCell(QWidget* cell, bool highlighted) const {
  if (auto* basic = dynamic_cast<QBUIAppBasicCellView*>(cell))
    basic->setTextFieldColor(highlighted ? appcells::cyan() : appcells::white());
}

// Works on the profile table alone, so the row is checked against the profile list.
void AppSSPopupController::setColoringForCellAtRow(int row, bool highlighted) const {
  if (!deviceProfilesList_ || row < 0 || static_cast<std::size_t>(row) >= deviceProfilesList_->size()) return;
  if (appListTableView_) setColoringForCell(appListTableView_->cellWidget(row, 0), highlighted);
}

// Gives the row being left its plain colour back; shouldSelectRow() colours the one being entered.
void AppSSPopupController::selectionShouldChange(AppSSTableView* table) {
  if (table != appListTableView_ || !deviceProfilesList_ || deviceProfilesList_->empty()) return;
  const int selected = table->selectedRow();
  if (selected >= 0 && static_cast<std::size_t>(selected) < deviceProfilesList_->size())
    setColoringForCellAtRow(selected, false);
}

// Answers whether the row may be selected and colours its cell on the way, so a call is not free
// of effects. While the switch is off no row of either table can be selected.
bool AppSSPopupController::shouldSelectRow(AppSSTableView* table, int row) {
  if (!enableAppSpecificSettingsThumbSwitch_ || enableAppSpecificSettingsThumbSwitch_->state() == 0) return false;
  if (!listOf(table) || row < 0 || static_cast<std::size_t>(row) >= listOf(table)->size()) return false;
  QWidget* view = table->cellWidget(row, 0);
  if (!view) return false;
  if (const std::int64_t* number = markerOf((*listOf(table))[row])) {
    // Keeps the low 32 bits of the marker, so 0x100000002 counts as 2. Zero and values above the
    // bottom endcap are refused before the switch looks at the rest.
    const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(*number));
    if (v == 0 || v > AppSSListMarkerBottomEndcap) return false;
    switch (v) {
      case AppSSListMarkerTopEndcap:
      case AppSSListMarkerMirelleAppsLabel:
      case AppSSListMarkerOtherAppsLabel:
      case AppSSListMarkerRunningSeparator:
      case AppSSListMarkerOtherSeparator:
      case AppSSListMarkerBottomEndcap:
        setColoringForCell(view, false);
        return false;
      default:
        // The row of the install button comes here too and may be selected, but
        // selectionDidChange() has no action for it: the button handles its own click.
        setColoringForCell(view, true);
        return true;
    }
  }
  setColoringForCell(view, true);
  return true;
}

// In the profile table a selection chooses what the page edits, or starts a new profile. In the
// application table it creates a profile for the row.
void AppSSPopupController::selectionDidChange(AppSSTableView* table) {
  const auto& list = listOf(table);
  if (!list || list->empty()) return;
  const int row = table->selectedRow();
  if (row < 0 || static_cast<std::size_t>(row) >= list->size()) return;
  // A copy, so the entry stays usable whatever the actions below do to the list, which is held
  // here by reference alone.
  const AppSSListEntry entry = (*list)[row];
  if (table == appListTableView_) {
    if (isMarker(entry, AppSSListMarkerAddApplication)) {
      addNewProfile();
      analytics().addApplicationProfileButtonClicked();
      return;
    }
    // An empty path stands for all applications. Spacers and other rows that are neither this nor
    // a profile leave the function without closing the popup.
    std::optional<std::string> path;
    if (isMarker(entry, AppSSListMarkerAllApplications)) path = "";
    else if (const auto* profile = std::get_if<plist::Dictionary>(&entry)) path = profile->getString("path");
    else return;
    if (path && agent() && associatedDeviceVC_) {
      // The path is stored before the refresh, so the page refreshes with the new choice in place.
      associatedDeviceVC_->currentConfiguredProfilePath = *path;
      associatedDeviceVC_->refreshSettings();
    }
    updateAppSettingsButtonToReflectProfile(path, enableAppSpecificSettingsThumbSwitch_->state() == 1);
    dismissPopup();
    return;
  }
  if (isMarker(entry, AppSSListMarkerOtherEntry)) {
    addNewProfileUsingOpenPanel();
    return;
  }
  // The row's own entry, not the first of its program: its name is the profile's.
  if (const auto* application = std::get_if<AppSSApplication>(&entry))
    addNewProfileInDaemonForApplicationAtPath(application->desktopFile.empty() ? application->path
                                                                             : application->desktopFile);
}

void AppSSPopupController::checkBoxStateChanged(QBUIAppCheckBoxCellView* cell) {
  if (!cell) return;
  const std::int64_t row = cell->tag();
  if (row < 0 || static_cast<std::size_t>(row) >= finalListOfApplications_.value_or(AppSSList{}).size()) return;
  // Rows without a tick are erased, not stored as false, so an empty map means that nothing is
  // ticked. The button's state rests on that.
  if (cell->state() == 1) markedForInstall_[static_cast<int>(row)] = true;
  else markedForInstall_.erase(static_cast<int>(row));
  if (installMirelleProfilesButton_) installMirelleProfilesButton_->setEnabled(!markedForInstall_.empty());
}

std::size_t AppSSPopupController::numberOfProfiles() const {
  std::size_t n = 0;
  for (const AppSSListEntry& entry : deviceProfilesList_.value_or(AppSSList{}))
    n += std::holds_alternative<plist::Dictionary>(entry);
  return n;
}

std::size_t AppSSPopupController::numberOfRemainingApplications() const {
  std::size_t n = 0;
  for (const AppSSListEntry& entry : finalListOfApplications_.value_or(AppSSList{}))
    n += std::holds_alternative<AppSSApplication>(entry);
  return n;
}

// Counts the applications above the install button's row, which closes the group of candidates:
// label, two applications, button, three applications gives 2. A list without that row is counted
// to its end.
std::size_t AppSSPopupController::numberOfRemainingMirelleApplications() const {
  std::size_t n = 0;
  for (const AppSSListEntry& entry : finalListOfApplications_.value_or(AppSSList{})) {
    if (isMarker(entry, AppSSListMarkerInstallMirelleProfiles)) break;
    n += std::holds_alternative<AppSSApplication>(entry);
  }
  return n;
}

}  // namespace prefpane
