// Rain, cracks, taps and blood on the phone's glass, kept in canvas points inside the glass
// rectangle (the shell's global) and drawn through the canvas: over the painted screen for
// the flat handset, into the 3D handset's glass layer for the 3D one.
#pragma once

namespace GlassEffects {

// Once per frame: marks the phone with the blood of a ped killed close to CJ.
void BloodOnPhone();

// A tap on the glass at (x, y) in canvas points (the flat handset's only); taps enough in
// one place crack it.
void TapGlass(float x, float y);
// Rain drops land, grow and run down the glass; seconds since the last frame.
void SpawnDrops(float seconds);
void MoveDrops(float seconds);
void DrawDrops();
void DrawCracks();
// The blood marks, drawn in the 3D handset's glass layer only.
void DrawBlood();
// The marks by which the drops, cracks and blood bend the light of the 3D handset's glass,
// drawn into its bend layer.
void DrawBendMarks();

}  // namespace GlassEffects
