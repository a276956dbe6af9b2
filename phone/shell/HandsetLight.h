// The handset's light, from the game's: the light record the flat handset's shader and the
// 3D handset are lit with, and the smoothed tint of the handset drawn without a shader. Plain
// formulas over what the game reports (host/GameState.h's GameLight); nothing here draws.
#pragma once

#include <cstdint>

#include "host/GameState.h"
#include "phone/shell/PhoneHud.h"

namespace HandsetLight {

// The record for this frame: the sun turned into the camera's frame, its colour and
// elevation, the ambient light (each channel held within 0.03 to 1), and the studio
// picture's shift from where the camera looks.
PhoneHud::LightRecord Record(const GameLight& light);

// The tint of the handset drawn plainly, eased towards what the light asks for: brighter
// under a bright ambient and a high sun, the ambient's hue kept to three tenths. rgb moves
// by min(3 x seconds, 1) of the way each frame; a target that is not a number leaves it.
void Smooth(float rgb[3], const PhoneHud::LightRecord& record, float seconds);

// An opaque colour of the three factors (0 to 1 each, anything else held to it).
uint32_t TintColour(const float rgb[3]);

}  // namespace HandsetLight
