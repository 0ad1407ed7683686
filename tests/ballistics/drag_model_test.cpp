/*
 * Pins the drag zone table to exact values, checks which zone a velocity selects and checks that
 * neighbouring zones join up. The selector returns a pointer into dragZoneTable itself, which is
 * why pointer subtraction can turn its result into a zone number.
 */
#include "ballistics/drag_model.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace zanto {
namespace {

TEST(DragZoneTable, HoldsTheBindingBitPatterns) {
  struct Bits {
    float lowerBoundFps;
    std::uint32_t a, n;
  };
  constexpr Bits expected[] = {
      {3600, 0x3B84B5DD, 0x3FC6872B}, {2600, 0x3B8532B5, 0x3FC66666},
      {1800, 0x3AA39255, 0x3FD9999A}, {1370, 0x3909FE71, 0x40000000},
      {1230, 0x33CD826D, 0x40400000}, {970, 0x298EB140, 0x40A00000},
      {790, 0x337EEB5D, 0x40400000},  {0, 0x38442213, 0x40000000},
  };
  for (std::size_t i = 0; i < dragZoneTable.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(dragZoneTable[i].lowerBoundFps, expected[i].lowerBoundFps);
    // Comparing bits makes a coefficient that is off only in its last place fail.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(dragZoneTable[i].coefficientA), expected[i].a);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(dragZoneTable[i].exponentN), expected[i].n);
  }
}

// Zone numbers count from 1, fastest first; 0 for no zone.
int zoneOf(float v) {
  const DragZone* zone = selectDragZone(v);
  return zone == nullptr ? 0 : static_cast<int>(zone - dragZoneTable.data()) + 1;
}

TEST(SelectDragZone, GivesABoundToTheSlowerZone) {
  struct Case {
    float v;
    int zone;
  };
  // A bound belongs to the zone below it: 3600 gives zone 2, while 0x45610001, the next single
  // above 3600, still gives zone 1. Zero and negative velocities have no zone.
  const Case cases[] = {
      {5000, 1},      {std::bit_cast<float>(0x45610001u), 1},
      {3600, 2},      {2800, 2},
      {2600, 3},      {1800, 4},
      {1370, 5},      {1230, 6},
      {970, 7},       {790, 8},
      {790.0001f, 7}, {0.5f, 8},
      {0, 0},         {-5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(zoneOf(c.v), c.zone) << c.v;
}

TEST(DragZoneTable, AdjacentZonesAgreeAtTheirBounds) {
  for (std::size_t i = 0; i + 1 < dragZoneTable.size(); ++i) {
    const DragZone& fast = dragZoneTable[i];
    const DragZone& slow = dragZoneTable[i + 1];
    const double v = fast.lowerBoundFps;
    const double fastLaw = fast.coefficientA * std::pow(v, double{fast.exponentN});
    const double slowLaw = slow.coefficientA * std::pow(v, double{slow.exponentN});
    // The two power laws need not meet exactly; at the shared bound their ratio may be off by half
    // a percent.
    EXPECT_NEAR(fastLaw / slowLaw, 1.0, 0.005) << v;
  }
}

}  // namespace
}  // namespace zanto
