/*
 * Turns geometry records into JSON and back, and places hotspots from them. Reading goes from the
 * file through fromJson, which checks each number with points() and gives up at the first thing
 * wrong, so a caller gets a complete record or none. Layout then looks up each hotspot's tag in
 * the record, moves its rectangle by the picture's origin and hands back the tags it did not find.
 */
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureGeometry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "Mac/CorvUIControls/CorvaneHotspotProtocol.h"

namespace prefpane {

namespace {

// A whole number of points within a picture's range, or nullopt.
std::optional<int> points(const QJsonValue& value) {
  // A missing key yields an undefined value, which is refused here just like text or null.
  if (!value.isDouble()) return std::nullopt;
  const double d = value.toDouble();
  // The limit keeps the cast to int in range: 12 passes, 12.5 and 1048577 do not.
  constexpr double kLimit = 1 << 20;
  if (!std::isfinite(d) || d < -kLimit || d > kLimit || d != std::floor(d)) return std::nullopt;
  return static_cast<int>(d);
}

// The nullopt_t converts to whichever optional the caller returns, so a failure is reported and
// returned in one statement; with a null error the reason is dropped.
std::nullopt_t fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

QByteArray DevicePictureGeometry::json() const {
  QJsonArray spots;
  for (const auto& [tag, rect] : hotspots)
    spots.append(QJsonObject{{"tag", static_cast<double>(tag)},
                             {"x", rect.x()},
                             {"y", rect.y()},
                             {"width", rect.width()},
                             {"height", rect.height()}});
  QJsonObject top{{"width", size.width()}, {"height", size.height()}, {"hotspots", spots}};
  // Without frames the key is left out, which fromJson accepts; the hotspot list is written even
  // when empty, because fromJson insists on it.
  if (!frames.empty()) {
    QJsonObject named;
    for (const auto& [name, rect] : frames)
      named.insert(QString::fromStdString(name),
                   QJsonObject{{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}});
    top.insert("frames", named);
  }
  return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

std::optional<DevicePictureGeometry> DevicePictureGeometry::fromJson(const QByteArray& json, std::string* error) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject())
    return fail(error, "not a JSON object: " + parseError.errorString().toStdString());
  const QJsonObject top = document.object();
  const auto width = points(top["width"]), height = points(top["height"]);
  if (!width || !height || *width <= 0 || *height <= 0) return fail(error, "no picture size");
  DevicePictureGeometry record;
  record.size = QSize(*width, *height);
  if (!top["hotspots"].isArray()) return fail(error, "no hotspot list");
  for (const QJsonValue& entry : top["hotspots"].toArray()) {
    const QJsonObject spot = entry.toObject();
    // A tag has to meet the same limits as a coordinate. x and y may be negative, but width and
    // height must be at least 1.
    const auto tag = points(spot["tag"]), x = points(spot["x"]), y = points(spot["y"]);
    const auto w = points(spot["width"]), h = points(spot["height"]);
    if (!tag || !x || !y || !w || !h || *w <= 0 || *h <= 0) return fail(error, "a hotspot without tag or rectangle");
    // emplace does not overwrite, so its false result reveals a repeated tag, and that refuses the
    // whole record.
    if (!record.hotspots.emplace(*tag, QRect(*x, *y, *w, *h)).second)
      return fail(error, "hotspot tag " + std::to_string(*tag) + " twice");
  }
  if (top.contains("frames")) {
    if (!top["frames"].isObject()) return fail(error, "frames that are no object");
    // Kept in a variable because the iterators of the loop need the object to stay alive.
    const QJsonObject named = top["frames"].toObject();
    for (auto it = named.begin(); it != named.end(); ++it) {
      const QJsonObject frame = it.value().toObject();
      const auto x = points(frame["x"]), y = points(frame["y"]), w = points(frame["width"]), h = points(frame["height"]);
      if (it.key().isEmpty() || !x || !y || !w || !h || *w <= 0 || *h <= 0)
        return fail(error, "a frame without name or rectangle");
      record.frames.emplace(it.key().toStdString(), QRect(*x, *y, *w, *h));
    }
  }
  return record;
}

std::optional<DevicePictureGeometry> DevicePictureGeometry::read(const std::filesystem::path& file, std::string* error) {
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) return fail(error, file.string() + ": cannot be read");
  // A record is a few kilobytes; anything far larger is no record.
  constexpr qint64 kMaximumSize = 1 << 20;
  // Tested before readAll, so an oversized file is not loaded; exactly 1048576 bytes still pass.
  if (in.size() > kMaximumSize) return fail(error, file.string() + ": too large for a geometry record");
  auto record = fromJson(in.readAll(), error);
  if (!record && error) *error = file.string() + ": " + *error;
  return record;
}

std::vector<std::int64_t> DevicePictureGeometry::layOutHotspots(const QWidget& picture,
                                                                const std::vector<CorvaneHotspotProtocol*>& spots) const {
  // pos() is measured in the picture's parent, the same coordinates setGeometry uses for a hotspot
  // with that parent.
  return layOutHotspots(picture.pos(), spots);
}

std::vector<std::int64_t> DevicePictureGeometry::layOutHotspots(
    const QPoint& origin, const std::vector<CorvaneHotspotProtocol*>& spots) const {
  std::vector<std::int64_t> missing;
  for (CorvaneHotspotProtocol* spot : spots) {
    // A null entry or a hotspot without a tag is passed over and not reported as missing.
    if (!spot || !spot->HotspotTag) continue;
    const auto rect = hotspots.find(*spot->HotspotTag);
    if (rect == hotspots.end()) {
      // A hotspot whose tag is unknown keeps the geometry it had; two such hotspots with one tag
      // list it twice.
      missing.push_back(*spot->HotspotTag);
      continue;
    }
    // translated() returns a moved copy, so the record can serve again: 30 x 40 at (10, 20) with
    // origin (100, 50) lands at (110, 70), its size unchanged.
    spot->setGeometry(rect->second.translated(origin));
  }
  return missing;
}

}  // namespace prefpane
