// The update manager's policy for pending updates: recording, replacing older versions,
// announcing once per key, installing one at a time by rank, forced updates and skips.

#include "Mac/Daemon/updates/CSoftwareUpdaterMgr.h"
#include "Mac/Common/OtherAdditions/CompareVersion.h"
#include "Mac/Daemon/updates/RecordAdapters.h"
#include "Mac/Daemon/updates/SoftwarePackageKinds.h"
#include "Mac/Daemon/updates/UINotificationMgr.h"
#include "Mac/Daemon/updates/UpdaterClientLog.h"

namespace Corvane::KDeviceMgr::KUpdater {

namespace {

using Records::PendingUpdates::tagOfRecord;
using Utils::String::CompareVersion::CompareVersion;

// Matched in two ways below: noticeKey wants the exact product name, while
// checkForNewPendingRecords looks for this text anywhere in the key.
constexpr const char* kSuiteApplication = "corvmgr";
// The ranks a pass installs, in order.
constexpr std::int32_t kRanks[] = {-1, 0, 1};

// The suite's key carries its version, so corvmgr 5.1 and 5.2 give "corvmgr5.1" and "corvmgr5.2"
// and each gets its own notice. Any other product is keyed by name alone, so a newer version
// shares the key of the one already announced.
std::string noticeKey(const tagOfRecord& record) {
  return record.name == kSuiteApplication ? record.name + record.version : record.name;
}

bool sameProduct(const tagOfRecord& record, const std::string& name, const std::string& extension) {
  return record.name == name && record.extension == extension;
}

}  // namespace

// The store is opened on first use and then kept. UpdatePendingUpdate and RemovePendingUpdate test
// the pointer directly instead, so they return false until some call has come through here.
Records::PendingUpdates::PendingUpdates& CSoftwareUpdaterMgr::Pending() {
  if (!m_pendingUpdates)
    m_pendingUpdates = services_.updatesFolder.empty()
                           ? std::make_unique<Records::PendingUpdates::PendingUpdates>()
                           : std::make_unique<Records::PendingUpdates::PendingUpdates>(services_.updatesFolder);
  return *m_pendingUpdates;
}

Records::SkippedUpdates::SkippedUpdates& CSoftwareUpdaterMgr::Skipped() {
  if (!m_skippedUpdates) m_skippedUpdates = std::make_unique<Records::SkippedUpdates::SkippedUpdates>();
  return *m_skippedUpdates;
}

// True means that the store holds this version or a newer one, not that a record was inserted;
// false means a null package or a skipped update.
bool CSoftwareUpdaterMgr::RecordPendingUpdate(const PackagePointer& package, bool force, bool manual) {
  Records::PendingUpdates::PendingUpdates& pending = Pending();
  Records::SkippedUpdates::SkippedUpdates& skipped = Skipped();
  if (!package) return false;
  const tagOfRecord record = Adapters::CreatePendingUpdatesRecord(package, [force](tagOfRecord& r) { r.force = force; });
  // A skip blocks ordinary requests only: a forced or manual one passes, and the skip entry itself
  // stays in place here.
  if (skipped.HasRecord(Adapters::CreateSkippedUpdatesRecord(record)) && !force && !manual) return false;
  // The stored version is the first argument, so -1 means the stored one is older: with 1.2 stored
  // and 1.3 arriving, 1.2 goes. Other extensions of the same name are left alone.
  pending.RemoveRecord([&record](const tagOfRecord& stored) {
    return sameProduct(stored, record.name, record.extension) && CompareVersion(stored.version, record.version) == -1;
  });
  // With 1.4 stored and 1.3 arriving the comparison gives 1, and the newer record is kept instead
  // of being joined by an older one.
  tagOfRecord newer;
  if (pending.FirstRecord(newer, [&record](const tagOfRecord& stored) {
        return sameProduct(stored, record.name, record.extension) && CompareVersion(stored.version, record.version) == 1;
      }))
    return true;
  pending.InsertRecord(record, force || manual);
  return true;
}

bool CSoftwareUpdaterMgr::UpdatePendingUpdate(const PackagePointer& package,
                                              const Records::PendingUpdates::PendingUpdates::Modifier& modify) {
  if (!m_pendingUpdates || !package || !modify) return false;
  const tagOfRecord identity = Adapters::CreatePendingUpdatesRecord(package);
  return m_pendingUpdates->ModifyRecord([&identity](const tagOfRecord& r) { return r.sameIdentity(identity); },
                                        modify);
}

// Matches by full record identity, unlike RemoveOlderPendingUpdate, which matches name and
// extension and then compares versions.
bool CSoftwareUpdaterMgr::RemovePendingUpdate(const PackagePointer& package) {
  if (!m_pendingUpdates || !package) return false;
  const tagOfRecord identity = Adapters::CreatePendingUpdatesRecord(package);
  return m_pendingUpdates->RemoveRecord([&identity](const tagOfRecord& r) { return r.sameIdentity(identity); });
}

bool CSoftwareUpdaterMgr::RemoveOlderPendingUpdate(const PackagePointer& package) {
  Records::PendingUpdates::PendingUpdates& pending = Pending();
  if (!package) return false;
  const std::string name = package->GetProductName(), extension = package->GetProductExtension(),
                    version = package->GetProductVersion();
  return pending.RemoveRecord([&](const tagOfRecord& record) {
    // The arguments are the other way round from RecordPendingUpdate: package 2.0 against record
    // 1.9 gives 1, so the record is older. An equal version is not older and stays.
    const bool older = CompareVersion(version, record.version) == 1;
    UPDATER_CLIENT_LOG(3, "CSoftwareUpdaterMgr::RemoveOlderPendingUpdate predicate");
    UPDATER_CLIENT_LOG(3, "-- record from XML file: name = %s, extension = %s, product version = %s",
                       record.name.c_str(), record.extension.c_str(), record.version.c_str());
    UPDATER_CLIENT_LOG(3, "-- record from package: name = %s, extension = %s, product version = %s", name.c_str(),
                       extension.c_str(), version.c_str());
    UPDATER_CLIENT_LOG(3, "-- comparison result (package > record): %d", older ? 1 : 0);
    return sameProduct(record, name, extension) && older;
  });
}

void CSoftwareUpdaterMgr::RemoveSkippedUpdate(const PackagePointer& package) {
  if (package && m_skippedUpdates) m_skippedUpdates->RemoveRecord(Adapters::CreateSkippedUpdatesRecord(package));
}

// Moves pending records, forced ones included, to the skipped list, where RecordPendingUpdate
// finds them later. During a pass it moves nothing and returns 0, because the pass still picks its
// next package from these records.
unsigned CSoftwareUpdaterMgr::SkipPendingPackages() {
  Records::SkippedUpdates::SkippedUpdates& skipped = Skipped();
  if (m_installingPendingPackages) return 0;
  unsigned moved = 0;
  tagOfRecord record;
  while (Pending().PopRecord(record)) {
    skipped.PushRecord(Adapters::CreateSkippedUpdatesRecord(record));
    ++moved;
  }
  return moved;
}

// Forced records don't count here; InstallForcedPackage picks those up.
bool CSoftwareUpdaterMgr::CheckForPendingPackages() {
  UPDATER_CLIENT_LOG(3, "### SoftwareUpdaterMgr, checking for Pending Updates");
  tagOfRecord record;
  const bool found = Pending().FirstRecord(record, [](const tagOfRecord& r) { return !r.force; });
  UPDATER_CLIENT_LOG(3, "### SoftwareUpdaterMgr, found Pending Update: (%d)", found ? 1 : 0);
  return found;
}

void CSoftwareUpdaterMgr::NotifyPendingUpdates() {
  bool notSuiteApplication = false;
  if (!checkForNewPendingRecords(notSuiteApplication)) return;
  notices_->SendNotification(UI::Notifications::kPendingUpdatesNotification,
                            notSuiteApplication ? m_fwNotificationTitle : m_notificationTitle,
                            notSuiteApplication ? m_fwNotificationText : m_notificationText, m_notificationButton, "");
}

// Stops at the first record whose key has no notice yet and marks only that key. With two new
// products, one call announces the first and leaves the second for the next call. Without a
// notification history nothing is announced.
bool CSoftwareUpdaterMgr::checkForNewPendingRecords(bool& notSuiteApplication) {
  if (!services_.notificationHistory) return false;
  Records::PendingUpdates::PendingUpdates& pending = Pending();
  tagOfRecord record;
  for (bool more = pending.FirstRecord(record); more; more = pending.NextRecord(record)) {
    const std::string key = noticeKey(record);
    if (services_.notificationHistory->getLastUpdateNotification(key)) continue;
    notSuiteApplication = key.find(kSuiteApplication) == std::string::npos;
    services_.notificationHistory->saveUpdateNotificationTime(key);
    return true;
  }
  return false;
}

// Starts a pass unless one, or a forced installation, is under way. It installs only the first
// package; OnNextPendingPackage carries the pass on.
void CSoftwareUpdaterMgr::InstallPendingPackages() {
  if (m_installingPendingPackages || m_installingForcedPackage) return;
  notices_->RemoveNotification(
      UI::Notifications::kPendingUpdatesNotification);
  m_installingPendingPackages = true;
  Records::PendingUpdates::PendingUpdates& pending = Pending();
  tagOfRecord record;
  for (bool more = pending.FirstRecord(record); more; more = pending.NextRecord(record)) {
    // Status 1 is what InstallPendingPackage sets when it starts an installation. Selection takes
    // status 0 only, so without this reset a new pass would pass over records already tried.
    if (record.status != 1 && record.status != 2) continue;
    record.status = 0;
    pending.InsertRecord(record, true);
  }
  tagOfRecord first;
  // With no eligible record the flag drops back to false, and the call below then starts nothing.
  m_installingPendingPackages = FirstPrioritizedPendingPackage(first);
  InstallPendingPackage(first);
}

// Tries one rank at a time, so a record of rank 0 comes before one of rank 1 whatever their order
// in the store. A record with a rank outside kRanks is not chosen.
bool CSoftwareUpdaterMgr::FirstPrioritizedPendingPackage(tagOfRecord& record) {
  for (std::int32_t rank : kRanks)
    if (Pending().FirstRecord(record, [rank](const tagOfRecord& r) { return r.rank == rank && r.status == 0; }))
      return true;
  return false;
}

// Both flags false means the caller found nothing to install: the record is then unfilled and must
// not be used, and the running mark is cleared.
void CSoftwareUpdaterMgr::InstallPendingPackage(tagOfRecord& record) {
  if (!m_installingPendingPackages && !m_installingForcedPackage) {
    m_pendingInstallRunning = false;
    return;
  }
  auto package = std::make_shared<Package::CPendingPackageDescription>(record);
  DoAction(InstallUpdate, package, false, true);
  // Changes the stored record, not the caller's copy. Status 1 takes it out of the selection, so
  // the next step of the pass moves on to another package instead of repeating this one.
  UpdatePendingUpdate(package, [](tagOfRecord& r) {
    r.attempt += 1;
    r.status = 1;
  });
}

// One further step of a running pass. When no record of status 0 is left, the pass flag turns
// false and the overload clears the running mark set here, which ends the pass.
void CSoftwareUpdaterMgr::InstallPendingPackage() {
  if (!m_installingPendingPackages) return;
  m_pendingInstallRunning = true;
  tagOfRecord record;
  m_installingPendingPackages = FirstPrioritizedPendingPackage(record);
  InstallPendingPackage(record);
}

// Waits while a pass is on. Forced records are taken in store order, without regard to rank, and
// the running mark is set only once one is found.
void CSoftwareUpdaterMgr::InstallForcedPackage() {
  if (m_installingPendingPackages) return;
  tagOfRecord record;
  m_installingForcedPackage =
      Pending().FirstRecord(record, [](const tagOfRecord& r) { return r.status == 0 && r.force; });
  if (!m_installingForcedPackage) return;
  m_pendingInstallRunning = true;
  InstallPendingPackage(record);
}

// Keeps installations to one at a time: nothing starts while the running mark is set. A pass goes
// before forced updates, which get their turn on a later call, once the pass flag is off.
void CSoftwareUpdaterMgr::OnNextPendingPackage() {
  if (m_pendingInstallRunning) return;
  if (!m_installingForcedPackage && m_installingPendingPackages)
    InstallPendingPackage();
  else
    InstallForcedPackage();
}

}  // namespace Corvane::KDeviceMgr::KUpdater
