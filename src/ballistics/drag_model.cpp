#include "ballistics/drag_model.h"

namespace zanto {

// The bit patterns are the law; hex-float literals keep them exact.
const std::array<DragZone, 8> dragZoneTable = {{
    {3600.0f, 0x1.096bbap-8f, 0x1.8d0e56p+0f},   // A 0.00405,        N 1.551
    {2600.0f, 0x1.0a656ap-8f, 0x1.8cccccp+0f},   // A 0.0040648826,   N 1.55
    {1800.0f, 0x1.4724aap-10f, 0x1.b33334p+0f},  // A 0.0012479523,   N 1.7
    {1370.0f, 0x1.13fce2p-13f, 2.0f},            // A 0.00013160125
    {1230.0f, 0x1.9b04dap-24f, 3.0f},            // A 9.569781e-08
    {970.0f, 0x1.1d6280p-44f, 5.0f},             // A 6.336815e-14
    {790.0f, 0x1.fdd6bap-25f, 3.0f},             // A 5.9353045e-08
    {0.0f, 0x1.884426p-15f, 2.0f},               // A 4.6761776e-05
}};

const DragZone* selectDragZone(float v) {
  for (const DragZone& zone : dragZoneTable) {
    if (v > zone.lowerBoundFps) return &zone;
  }
  return nullptr;
}

}  // namespace zanto
