#include "Mac/Daemon/updates/RecordAdapters.h"

namespace Corvane::KDeviceMgr::KUpdater::Adapters {

Records::PendingUpdates::tagOfRecord CreatePendingUpdatesRecord(
    const PackagePointer& package, const std::function<void(Records::PendingUpdates::tagOfRecord&)>& fill) {
  Records::PendingUpdates::tagOfRecord record;
  if (!package) return record;
  record.name = package->GetProductName();
  record.version = package->GetProductVersion();
  record.extension = package->GetProductExtension();
  record.success = package->GetSuccessResultCodeSet();
  record.cancel = package->GetCancelResultCodeSet();
  record.failure = package->GetFailureResultCodeSet();
  record.path = package->GetTargetDirectory();
  record.rank = package->GetPackageRank();
  if (fill) fill(record);
  return record;
}

Records::SkippedUpdates::tagOfRecord CreateSkippedUpdatesRecord(const PackagePointer& package) {
  if (!package) return {};
  return {package->GetProductName(), package->GetProductVersion(), package->GetProductExtension()};
}

Records::SkippedUpdates::tagOfRecord CreateSkippedUpdatesRecord(const Records::PendingUpdates::tagOfRecord& record) {
  return {record.name, record.version, record.extension};
}

}  // namespace Corvane::KDeviceMgr::KUpdater::Adapters
