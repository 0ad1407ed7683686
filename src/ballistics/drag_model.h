// The Ingalls drag law of the standard projectile, in eight velocity zones.
#pragma once

#include <array>

namespace zanto {

struct DragZone {
  float lowerBoundFps;  // exclusive; the zone holds velocities above it
  float coefficientA;
  float exponentN;
};

extern const std::array<DragZone, 8> dragZoneTable;  // fastest zone first

// The zone that holds v, or nullptr when v <= 0.
const DragZone* selectDragZone(float v);

}  // namespace zanto
