#pragma once
// A device picture's SVG template, as the picture script takes it: a variant recolours it
// (each colour of the template written "#rrggbb" replaced by the variant's), a label fills
// its "{{label}}" placeholder, and it is drawn in points for the 1x and 2x pictures. The
// elements whose id is "hotspot-<tag>" mark the hotspots; their rectangles, in the
// picture's points, make its geometry record.

#include <QByteArray>
#include <QColor>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Mac/PreferencePane/Resources/AssetGenerator/BrivelImages.h"
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureGeometry.h"

namespace brivel::pictures {

class DevicePictureTemplate {
 public:
  using Recolouring = std::vector<std::pair<QColor, QColor>>;
  static constexpr const char* kLabelPlaceholder = "{{label}}";
  static constexpr const char* kHotspotIdPrefix = "hotspot-";

  // A template from its SVG text; nullopt with *error for a text that is no SVG picture.
  static std::optional<DevicePictureTemplate> fromSvg(QByteArray svg, std::string* error = nullptr);

  DevicePictureTemplate recoloured(const Recolouring& recolouring) const;
  // The label, XML-escaped, in place of every placeholder.
  DevicePictureTemplate labelled(const QString& label) const;
  // The picture drawn no wider than `points` (its height in proportion, rounded to whole
  // points): its SVG's own size rewritten over the view box it had, so that what is drawn
  // and its geometry record both follow. Itself when it is no wider; nullopt with *error
  // for no room at all or a text whose root element is no <svg> tag.
  std::optional<DevicePictureTemplate> noWiderThan(int points, std::string* error = nullptr) const;

  const QByteArray& svg() const { return svg_; }
  QSize pointSize() const;
  // The picture under `name`, drawn in points (the asset writer scales it for 2x).
  brivel::assets::BrivelImage image(std::string name) const;
  // The hotspots' rectangles (rounded outward to whole points) and the picture's size; nullopt
  // with *error when a hotspot id carries no tag or twice the same.
  std::optional<prefpane::DevicePictureGeometry> geometry(std::string* error = nullptr) const;

 private:
  explicit DevicePictureTemplate(QByteArray svg) : svg_(std::move(svg)) {}
  QByteArray svg_;
};

// "#from:#to,#from:#to" -> the recolouring; nullopt for anything else.
std::optional<DevicePictureTemplate::Recolouring> parseRecolouring(const std::string& text);

}  // namespace brivel::pictures
