#include "Mac/Daemon/updates/CCorvMgrPackagePackageDescription.h"

#include <cstdio>

namespace Corvane::KDeviceMgr::KUpdater::Package {

namespace {
constexpr PackageKind kCorvMgr = {SoftwareId::CorvMgr, "corvmgr", kApplicationVersion, "zip", 0, 0, "0", "", ">0"};
}

CCorvMgrPackagePackageDescription::CCorvMgrPackagePackageDescription() : CCorvMgrPackagePackageDescription(std::vector<std::uint64_t>{}) {}

CCorvMgrPackagePackageDescription::CCorvMgrPackagePackageDescription(std::vector<std::uint64_t> deviceProductIds)
    : CCorvMgrPackagePackageDescription(kCorvMgr, 0) {
  deviceProductIds_ = std::move(deviceProductIds);
}

CCorvMgrPackagePackageDescription::CCorvMgrPackagePackageDescription(const PackageKind& kind, std::uint64_t productId,
                                                                     std::string productName,
                                                                     std::string productVersion)
    : kind_(&kind),
      productName_(kind.productName ? kind.productName : std::move(productName)),
      productVersion_(kind.productVersion ? kind.productVersion : std::move(productVersion)),
      productId_(productId) {}

std::vector<std::string> CCorvMgrPackagePackageDescription::GetQueryStrings() const {
  std::vector<std::string> queries;
  for (std::size_t i = 0; i < deviceProductIds_.size(); ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "hcd%zu=%04llx", i, static_cast<unsigned long long>(deviceProductIds_[i]));
    queries.emplace_back(text);
  }
  return queries;
}

bool CCorvMgrPackagePackageDescription::Compare(const IComparable* other) const {
  auto* that = dynamic_cast<const CCorvMgrPackagePackageDescription*>(other);
  return that && GetDeviceId() == that->GetDeviceId() && ISoftwarePackageDescription::Compare(other);
}

}  // namespace Corvane::KDeviceMgr::KUpdater::Package
