#include "Mac/Daemon/updates/ISoftwarePackageDescription.h"

namespace Corvane::KDeviceMgr::KUpdater::Package {

bool ISoftwarePackageResultCodeSet::Compare(const IComparable* other) const {
  auto* that = dynamic_cast<const ISoftwarePackageResultCodeSet*>(other);
  return that && GetSuccessResultCodeSet() == that->GetSuccessResultCodeSet() &&
         GetCancelResultCodeSet() == that->GetCancelResultCodeSet() &&
         GetFailureResultCodeSet() == that->GetFailureResultCodeSet();
}

bool ISoftwarePackageLocation::Compare(const IComparable* other) const {
  auto* that = dynamic_cast<const ISoftwarePackageLocation*>(other);
  return that && GetTargetDirectory() == that->GetTargetDirectory();
}

bool IUpdatePolicy::Compare(const IComparable* other) const {
  auto* that = dynamic_cast<const IUpdatePolicy*>(other);
  return that && GetAutomaticUpdatePolicy() == that->GetAutomaticUpdatePolicy();
}

bool IAdditionalInformation::Compare(const IComparable* other) const {
  auto* that = dynamic_cast<const IAdditionalInformation*>(other);
  return that && GetQueryStrings() == that->GetQueryStrings();
}

bool ISoftwarePackageDescription::Compare(const IComparable* other) const {
  auto* that = dynamic_cast<const ISoftwarePackageDescription*>(other);
  if (!that) return false;
  using Text = std::string (ISoftwarePackageDescription::*)() const;
  static constexpr Text kIdentity[] = {
      &ISoftwarePackageDescription::GetBrand,           &ISoftwarePackageDescription::GetBusinessName,
      &ISoftwarePackageDescription::GetApplicationName, &ISoftwarePackageDescription::GetApplicationVersion,
      &ISoftwarePackageDescription::GetProductName,     &ISoftwarePackageDescription::GetProductVersion,
      &ISoftwarePackageDescription::GetProductExtension,
  };
  for (Text value : kIdentity)
    if ((this->*value)() != (that->*value)()) return false;
  return GetSoftwareId() == that->GetSoftwareId() && GetPackageRank() == that->GetPackageRank() &&
         ISoftwarePackageLocation::Compare(other) && ISoftwarePackageResultCodeSet::Compare(other) &&
         IUpdatePolicy::Compare(other) && IAdditionalInformation::Compare(other);
}

}  // namespace Corvane::KDeviceMgr::KUpdater::Package
