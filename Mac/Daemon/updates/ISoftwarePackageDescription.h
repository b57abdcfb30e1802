#pragma once
// A package of the maker's update service, seen through its aspects. Each aspect compares
// only its own values; the whole description compares every value. Descriptions are
// immutable values held in shared pointers.

#include <cstdint>
#include <string>
#include <vector>

#include "Mac/Daemon/updates/SoftwareId.h"

namespace Corvane::KDeviceMgr::KUpdater::Package {

class IComparable {
 public:
  virtual ~IComparable() = default;
  // Whether `other` (may be null) names the same thing.
  virtual bool Compare(const IComparable* other) const = 0;
};

class ISoftwarePackageResultCodeSet : public virtual IComparable {
 public:
  bool Compare(const IComparable* other) const override;
  virtual std::string GetSuccessResultCodeSet() const = 0;
  virtual std::string GetCancelResultCodeSet() const = 0;
  virtual std::string GetFailureResultCodeSet() const = 0;
};

class ISoftwarePackageLocation : public virtual IComparable {
 public:
  bool Compare(const IComparable* other) const override;
  virtual std::string GetTargetDirectory() const = 0;
};

class IUpdatePolicy : public virtual IComparable {
 public:
  bool Compare(const IComparable* other) const override;
  virtual std::uint32_t GetAutomaticUpdatePolicy() const = 0;
};

class IAdditionalInformation : public virtual IComparable {
 public:
  bool Compare(const IComparable* other) const override;
  virtual std::vector<std::string> GetQueryStrings() const = 0;
};

class ISoftwarePackageDescription : public virtual ISoftwarePackageResultCodeSet,
                                    public virtual ISoftwarePackageLocation,
                                    public virtual IUpdatePolicy,
                                    public virtual IAdditionalInformation,
                                    public virtual IComparable {
 public:
  // Every value of both descriptions, identity first, then each aspect.
  bool Compare(const IComparable* other) const override;
  virtual std::string GetBrand() const = 0;
  virtual std::string GetBusinessName() const = 0;
  virtual std::string GetApplicationName() const = 0;
  virtual std::string GetApplicationVersion() const = 0;
  virtual std::string GetProductName() const = 0;
  virtual std::string GetProductVersion() const = 0;
  virtual std::string GetProductExtension() const = 0;
  virtual SoftwareId GetSoftwareId() const = 0;
  virtual std::int32_t GetPackageRank() const = 0;
};

}  // namespace Corvane::KDeviceMgr::KUpdater::Package
