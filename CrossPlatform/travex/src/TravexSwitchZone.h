#pragma once
// A thin rectangle along an outer edge of one of this computer's monitors that leads to
// another host. A pointer report inside it, with the mouse in use here and fast enough
// towards the edge, asks the feature to switch the mouse to the target host; a point in
// one of its hot corners is marked as such.

#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/Rect.h"

namespace corvane::travex {

class ITravex;
class ITravexDevice;

class TravexSwitchZone {
 public:
  TravexSwitchZone(std::shared_ptr<ITravex> feature, ITravexDevice* device, std::string targetHostId, Rect zone,
                   double speedThresholdX, double speedThresholdY, std::vector<Rect> hotCorners, std::string edge);

  const std::string& TargetHostId() const { return m_targetHostId; }
  const std::string& Edge() const { return m_edge; }
  ITravexDevice* Device() const { return m_device; }
  const Rect& Zone() const { return m_zone; }
  const std::vector<Rect>& HotCorners() const { return m_hotCorners; }
  double SpeedThresholdX() const { return m_speedThresholdX; }
  double SpeedThresholdY() const { return m_speedThresholdY; }

  void OnPointerMovement(int x, int y, double vx, double vy);

 private:
  std::weak_ptr<ITravex> m_feature;
  ITravexDevice* m_device;
  std::string m_targetHostId;
  Rect m_zone;
  double m_speedThresholdX;
  double m_speedThresholdY;
  std::vector<Rect> m_hotCorners;
  std::string m_edge;
};

}  // namespace corvane::travex
