#pragma once
// Records made from package descriptions.

#include <functional>
#include <memory>

#include "Mac/Daemon/updates/ISoftwarePackageDescription.h"
#include "Mac/Daemon/updates/PendingUpdateRecord.h"
#include "Mac/Daemon/updates/SkippedUpdates.h"

namespace Corvane::KDeviceMgr::KUpdater::Adapters {

using PackagePointer = std::shared_ptr<Package::ISoftwarePackageDescription>;

// The package's identity, path, result-code sets and rank; `fill` (when set) then
// completes the record. An empty record without a package.
Records::PendingUpdates::tagOfRecord CreatePendingUpdatesRecord(
    const PackagePointer& package, const std::function<void(Records::PendingUpdates::tagOfRecord&)>& fill = {});
Records::SkippedUpdates::tagOfRecord CreateSkippedUpdatesRecord(const PackagePointer& package);
Records::SkippedUpdates::tagOfRecord CreateSkippedUpdatesRecord(const Records::PendingUpdates::tagOfRecord& record);

}  // namespace Corvane::KDeviceMgr::KUpdater::Adapters
