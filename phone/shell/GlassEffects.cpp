#include "phone/shell/GlassEffects.h"

namespace GlassEffects {

// Waiting for the glass effects' own issue: the glass stays clear.
void BloodOnPhone() {}
void TapGlass(float, float) {}
void SpawnDrops(float) {}
void MoveDrops(float) {}
void DrawDrops() {}
void DrawCracks() {}
void DrawBlood() {}
void DrawBendMarks() {}

}  // namespace GlassEffects
