/*
 * Turns a confirmed save into two steps joined by a single flag. Screen draws either the refusal
 * that Reason gives or the question, and confirming sets savePending and sends the phone away.
 * FrameStep keeps waiting while the flag is set and the phone is still out or raised, then runs
 * the game's save-menu command. The flag lives in g_saveGame, so ResetState also drops a save that
 * is still waiting.
 */
#include "phone/apps/SaveGameApp.h"

#include "host/GameState.h"
#include "host/Log.h"
#include "host/ScriptCommand.h"
#include "phone/apps/CallsApp.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace SaveGameApp {
namespace {

using Palette::kButtonGrey;
constexpr float kButtonText = 18.0f;

// The phone goes away first: the game's save menu opens only once it is fully down (the
// frame update), and the dialled number is spent.
void Save(PhoneState& p) {
  g_saveGame.savePending = true;
  g_calls.dialled.clear();
  PhoneShell::GoToScreen(p.phonePage);
  PhoneFrame::PutAway();
  Log::Print("phone: saving where CJ stands");
}

}  // namespace

const char* Reason() {
  if (Host::PlayerInVehicle()) return "Get out of the vehicle to save.";
  if (Host::OnMission()) return "You can't save during a mission.";
  return nullptr;
}

void Screen() {
  PhoneState& p = g_phone;
  PhoneUi::DimScreen();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("Save Game", nullptr, nullptr);
  PhoneCanvas::FlushText();  // the bars' texts under the alert's shade
  if (const char* reason = Reason()) {
    const float y = PhoneUi::AlertBox("Can't Save", reason);
    if (PhoneUi::PushButton(40, y, 240, 42, kButtonGrey, "OK", kButtonText) || p.enterPressed) {
      PhoneShell::GoToScreen(p.phonePage);
    }
    PhoneCanvas::FlushText();
    return;
  }
  const float y = PhoneUi::AlertBox("Save Game",
                                    "Save the game here, where you are standing? Loading it puts you back on this spot.");
  // On a frame where Cancel is pressed, the Save button is not drawn and Enter is not read, so the
  // two answers cannot both act.
  if (PhoneUi::PushButton(40, y, 112, 42, kButtonGrey, "Cancel", kButtonText)) {
    PhoneShell::GoToScreen(p.phonePage);
  } else if (PhoneUi::PushButton(168, y, 112, 42, Shell().theme.green, "Save", kButtonText) || p.enterPressed) {
    Save(p);
  }
  PhoneCanvas::FlushText();
}

void FrameStep() {
  const PhoneState& p = g_phone;
  if (!g_saveGame.savePending || p.out || p.raise > 0.0f) return;
  // Cleared before the command runs, so one confirmation opens the menu once.
  g_saveGame.savePending = false;
  ScriptCommand::Run(HostOpcode::ActivateSaveMenu);
}

}  // namespace SaveGameApp

SaveGameState g_saveGame;

void SaveGameApp::ResetState() { g_saveGame = SaveGameState{}; }
