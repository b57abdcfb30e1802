#pragma once
// The description every concrete package kind is: the agent application's values unless
// the kind's row (SoftwarePackageKinds.cpp) says otherwise, a product id whose low 16 bits
// are the device id, and the device product ids sent as query strings.

#include <cstdint>
#include <string>
#include <vector>

#include "Mac/Daemon/updates/ISoftwarePackageDescription.h"

namespace Corvane::KDeviceMgr::KUpdater::Package {

// The values of one kind of package. A null product name or version is the instance's
// own (formatted from its product id, given, or read from a file).
struct PackageKind {
  SoftwareId softwareId;
  const char* productName;
  const char* productVersion;
  const char* productExtension;
  std::int32_t packageRank;
  std::uint32_t automaticUpdatePolicy;
  const char* successResultCodeSet;
  const char* cancelResultCodeSet;
  const char* failureResultCodeSet;
};

// The brand, business and application every package is asked for under.
inline constexpr const char* kBrand = "corvane";
inline constexpr const char* kBusinessName = "controldevices";
inline constexpr const char* kApplicationName = "corvmgr";
inline constexpr const char* kApplicationVersion = "10.26-49";

// What every kind answers alike: the brand, the business and no target directory.
class CCPSoftwarePackageDescription : public ISoftwarePackageDescription {
 public:
  std::string GetBrand() const override { return kBrand; }
  std::string GetBusinessName() const override { return kBusinessName; }
  std::string GetTargetDirectory() const override { return {}; }
};

class CCorvMgrPackagePackageDescription : public CCPSoftwarePackageDescription {
 public:
  CCorvMgrPackagePackageDescription();
  explicit CCorvMgrPackagePackageDescription(std::vector<std::uint64_t> deviceProductIds);

  // Equal devices first, then every value.
  bool Compare(const IComparable* other) const override;

  std::string GetApplicationName() const override { return kApplicationName; }
  std::string GetApplicationVersion() const override { return kApplicationVersion; }
  std::string GetProductName() const override { return productName_; }
  std::string GetProductVersion() const override { return productVersion_; }
  std::string GetProductExtension() const override { return kind_->productExtension; }
  SoftwareId GetSoftwareId() const override { return kind_->softwareId; }
  std::int32_t GetPackageRank() const override { return kind_->packageRank; }
  std::string GetSuccessResultCodeSet() const override { return kind_->successResultCodeSet; }
  std::string GetCancelResultCodeSet() const override { return kind_->cancelResultCodeSet; }
  std::string GetFailureResultCodeSet() const override { return kind_->failureResultCodeSet; }
  std::uint32_t GetAutomaticUpdatePolicy() const override { return kind_->automaticUpdatePolicy; }
  // "hcd<i>=<id in hexadecimal, four digits at least>" per device product id.
  std::vector<std::string> GetQueryStrings() const override;

  // The low 16 bits of the product id.
  virtual std::uint16_t GetDeviceId() const { return static_cast<std::uint16_t>(productId_); }
  std::uint64_t GetProductId() const { return productId_; }

 protected:
  // A package of `kind`; a product name or version the kind leaves open comes from the
  // arguments.
  CCorvMgrPackagePackageDescription(const PackageKind& kind, std::uint64_t productId, std::string productName = {},
                                    std::string productVersion = {});

 private:
  const PackageKind* kind_;
  std::string productName_;
  std::string productVersion_;
  std::uint64_t productId_ = 0;
  std::vector<std::uint64_t> deviceProductIds_;
};

}  // namespace Corvane::KDeviceMgr::KUpdater::Package
