#pragma once
// The geometry record of a device picture: its size in points and the rectangle of every
// hotspot on it by the hotspot's tag, as the picture script measured them in the picture's
// template. A page lays its hotspots out from it over the picture it shows, so hotspots
// and picture cannot drift apart.
//
// The record is JSON: {"width": W, "height": H, "hotspots": [{"tag": T, "x": X, "y": Y,
// "width": W, "height": H}, ...], "frames": {"<name>": {"x": X, "y": Y, "width": W,
// "height": H}, ...}}, points from the picture's top-left corner; "frames" (the places of
// a page's labels and controls around its picture, by the control's name) may be absent.

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CorvaneHotspotProtocol;
class QWidget;

namespace prefpane {

struct DevicePictureGeometry {
  QSize size;
  std::map<std::int64_t, QRect> hotspots;
  std::map<std::string, QRect> frames;

  QByteArray json() const;
  // A record, or nullopt with *error for a file or text that is none.
  static std::optional<DevicePictureGeometry> fromJson(const QByteArray& json, std::string* error = nullptr);
  static std::optional<DevicePictureGeometry> read(const std::filesystem::path& file, std::string* error = nullptr);

  // Places each hotspot whose tag the record holds at its rectangle over `picture` (in the
  // picture's parent, which must be the hotspots' parent too); the tags it does not hold.
  std::vector<std::int64_t> layOutHotspots(const QWidget& picture, const std::vector<CorvaneHotspotProtocol*>& spots) const;
  // The same over a picture whose top-left corner lies at `origin` in the hotspots' parent.
  std::vector<std::int64_t> layOutHotspots(const QPoint& origin,
                                           const std::vector<CorvaneHotspotProtocol*>& spots) const;
};

}  // namespace prefpane
