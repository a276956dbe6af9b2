// The phone in CJ's hand: the hand-held model swapped into the game's cellphone model and
// drawn at his hand, and the HUD's weapon icon while he holds it.
//
// Index
//   [SECTION] The hand-held model
//   [SECTION] The weapon pass
//   [SECTION] The weapon icon
#pragma once

#include <cstdint>
#include <string>

#include "data/PhoneSettings.h"  // SettingsVector
#include "host/HostMemory.h"

namespace PhoneModel {

// [SECTION] The hand-held model
bool Load(const std::string& modelPath, const std::string& texturePath);
// Gives the loaded model's materials the environment texture, at that strength.
void MakeReflective(HostAddr texture, float strength);
// Redirects the game's weapon-pass calls once; later calls answer what the first found.
bool PatchWeaponPass();
void SwapIntoModel330(bool on);
void RequestDraw(bool on, const SettingsVector& turn, const SettingsVector& offset, bool flip);
// The hand-held model drawn at the ped's hand over this frame (the HUD draw asks while CJ
// holds the phone and the game has no phone weapon of its own to show it).
bool DrawOverFrame(HostAddr ped, const SettingsVector& turn, const SettingsVector& offset, bool flip);
// The copy drawn at the ped's hand now; false when nothing could be drawn.
bool DrawInHand(HostAddr ped, const SettingsVector& turn, const SettingsVector& offset, bool flip);
// The drawing copy goes and no draw is asked for any more.
void DropCopy();

// The hand's matrix is the hand bone's with these steps put before it, in order (each
// pre-concatenated, as RenderWare's translate and rotate do with their pre-concatenating
// combine): the offset, the turns about x, y and z (those not zero), and with the flip a half
// turn about the model's longest axis through its centre.
struct MatrixStep {
  bool rotate;      // else a translation by v
  float v[3];       // the translation, or the rotation's axis
  float degrees;    // the rotation's angle
};
constexpr int kMaxMatrixSteps = 7;
int HandMatrixSteps(const SettingsVector& turn, const SettingsVector& offset, bool flip, int longestAxis,
                    const float centre[3], MatrixStep out[kMaxMatrixSteps]);
// The hand's matrix into out (an RwMatrix of the game's memory): the ped's hand bone's with
// the steps run through RenderWare's translate and rotate; false without the bone.
bool HandMatrix(HostAddr ped, const SettingsVector& turn, const SettingsVector& offset, bool flip, int longestAxis,
                const float centre[3], HostAddr out);
// 0 for x, 1 for y, 2 for z: x when its extent is at least both others, else y when at
// least z's, else z.
int LongestAxis(const float extents[3]);

// [SECTION] The weapon pass
// Every call of the game's weapon-pass routine in its render loop pointed at the hook;
// how many were.
int PatchWeaponPassCalls(HostAddr begin, HostAddr end, HostAddr routine, HostAddr hook);
// Where the redirected calls land: the game's pass, then the phone in CJ's hand.
void OSTRELLE_CDECL WeaponPassHook();

// [SECTION] The weapon icon
// The HUD's weapon icon box for an icon at (x, y) on a screen of that size: the phone's
// square icon centred in it.
struct IconSquare {
  float left, top, size;
};
IconSquare IconBox(float screenWidth, float screenHeight, int32_t x, int32_t y);

}  // namespace PhoneModel

// What the game's two weapon-icon calls reach once the frame update has redirected them
// (CallSiteWeaponIcon[site]): the game's arguments, and the result of the call they stand
// for.
template <int Site>
uint32_t OSTRELLE_CDECL WeaponIconDetour(HostAddr ped, int32_t x, int32_t y, float alpha);
