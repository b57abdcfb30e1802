#include "CorvBrivelDriver/bt/QBVextorReport.h"

#include <cstring>

#include "CorvBrivelDriver/layouts/VextorBytes.h"

namespace corvdrv {

std::unique_ptr<QBVextorReport> QBVextorReport::withFeature(std::shared_ptr<QBVextorFeature> feature,
                                                            uint8_t function, uint8_t softwareId,
                                                            const uint8_t* parameters, size_t count) {
  if (!feature || function > 15 || softwareId > 15 || (count && !parameters) || count > vxr::kMaxPayload)
    return nullptr;
  auto report = std::unique_ptr<QBVextorReport>(new QBVextorReport);
  const bool isShort = count <= 3;
  report->size_ = isShort ? vxr::kShortSize : vxr::kLongSize;
  report->bytes_[vxr::kReportId] = isShort ? vxr::kShortId : vxr::kLongId;
  report->bytes_[vxr::kDeviceIndex] = vxr::kOwnLink;
  report->bytes_[vxr::kFeatureIndex] = feature->featureIndex;
  report->bytes_[vxr::kFunctionSwid] = vxr::functionSwid(function, softwareId);
  if (count) std::memcpy(report->bytes_.data() + vxr::kParams, parameters, count);
  report->feature_ = std::move(feature);
  return report;
}

}  // namespace corvdrv
