// Index
//   [SECTION] The options
//   [SECTION] The page
#include "trainer/pages/PlayerPage.h"

#include <algorithm>
#include <limits>

#include "host/GameOperations.h"
#include "imgui.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/animation/Autowalk.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/pages/MenuPages.h"

namespace MenuPages {
namespace {

// Below this width the options stack in one column.
constexpr float kTwoColumns = 680;

// The game keeps money in 32 bits: a sum past either end would wrap into the opposite sign.
void AddMoney(PlayerOptionsView& view, int32_t amount) {
  // Added in 64 bits, then clamped: 2,147,483,000 plus 1,000 becomes 2,147,483,647 instead of a
  // negative sum.
  const int64_t sum = int64_t{view.money} + amount;
  view.money = static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Leaves result alone unless clicked, so one variable can pass through the whole row of buttons
// and keep the code of the one that was used.
void CodeButton(const char* label, int code, int& result, bool primary = false) {
  if (primary ? TrainerUi::PrimaryButton(label) : TrainerUi::Button(label)) result = code;
}

// The game's cheat routine behind each code that is one.
HostAddr CheatOf(int code) {
  // Codes that are not a cheat routine, PlayerNone among them, give 0, which Act takes as nothing
  // to run.
  switch (code) {
    case PlayerFullHealthArmourMoney: return HostCheat::FullHealthArmourMoney;
    case PlayerHealthOnly: return HostCheat::HealthOnly;
    case PlayerWantedUp: return HostCheat::WantedUp;
    case PlayerWantedDown: return HostCheat::WantedDown;
    case PlayerClearWanted: return HostCheat::ClearWanted;
    case PlayerFat: return HostCheat::Fat;
    case PlayerSkinny: return HostCheat::Skinny;
    case PlayerMuscle: return HostCheat::Muscle;
    case PlayerMaxStamina: return HostCheat::MaxStamina;
    case PlayerAdrenaline: return HostCheat::Adrenaline;
    case PlayerNinjaOutfit: return HostCheat::NinjaOutfit;
    case PlayerMaxWeaponSkills: return HostCheat::MaxWeaponSkills;
    case PlayerMaxVehicleSkills: return HostCheat::MaxVehicleSkills;
    case PlayerSuicide: return HostCheat::Suicide;
    default: return 0;
  }
}

// Carries out the code PlayerOptions returned. The codes with handling of their own are tested
// first; the rest go through CheatOf, and PlayerNone ends there without effect.
void Act(HostAddr ped, int code) {
  if (code == PlayerMegaJump) {
    Lift(ped);
  } else if (code == PlayerLaunchVehicle) {
    // On foot there is no vehicle and the button does nothing.
    if (const HostAddr vehicle = Host::VehicleOf(ped)) Lift(vehicle);
  } else if (code == PlayerResetAllCheats) {
    ResetAllCheats();
  } else if (const HostAddr routine = CheatOf(code)) {
    Host::RunCheat(routine);
  }
}

}  // namespace

// Works on a ped or a vehicle. The push is added to the present upward speed and the sideways
// speed is kept, so repeated use builds up: 0.1 becomes 0.7, then 1.3.
void Lift(HostAddr physical) {
  constexpr float kLaunchSpeed = 0.6f;
  GameVector speed = Host::MoveSpeed(physical);
  speed.z += kLaunchSpeed;
  Host::SetMoveSpeed(physical, speed);
}

// [SECTION] The options

int PlayerOptions(PlayerOptionsView& view) {
  // Stays PlayerNone unless a button is clicked. Checkboxes and money change the view instead, and
  // the caller writes that back.
  int code = PlayerNone;
  // Cells fill row by row: with two columns, Survival and help share the first row, Wanted level
  // and Body & skills the second. With one column they stack in that same order.
  const int columns = ImGui::GetContentRegionAvail().x >= kTwoColumns ? 2 : 1;
  if (ImGui::BeginTable("##player-options", columns, ImGuiTableFlags_SizingStretchSame)) {
    ImGui::TableNextColumn();
    TrainerUi::Heading("Survival", 26);
    TrainerUi::Checkbox("Infinite Health", &view.infiniteHealth);
    TrainerUi::Checkbox("Infinite Armour", &view.infiniteArmour);
    TrainerUi::Checkbox("Never Wanted", &view.neverWanted);
    TrainerUi::Checkbox("God Mode", &view.godMode);
    TrainerUi::Checkbox("Freeze Player", &view.freezePlayer);

    ImGui::TableNextColumn();
    TrainerUi::Heading("A little help", 26);
    CodeButton("Full Health / Armour / Money", PlayerFullHealthArmourMoney, code, true);
    CodeButton("Health Only", PlayerHealthOnly, code);
    TrainerUi::SameLineIfRoom(140);
    CodeButton("Mega Jump", PlayerMegaJump, code);
    CodeButton("Launch Vehicle", PlayerLaunchVehicle, code);
    // Without player info the view's money is only a placeholder 0, so there is no sum to show or
    // edit.
    if (view.playerInfoPresent) {
      // The field and the buttons below change view.money only; the game gets the sum when
      // PlayerPage writes it back.
      TrainerUi::IntField("Money", &view.money, 210, 1000);
      if (TrainerUi::Button("+$1,000")) AddMoney(view, 1000);
      TrainerUi::SameLineIfRoom(100);
      if (TrainerUi::Button("+$10,000")) AddMoney(view, 10000);
      TrainerUi::SameLineIfRoom(110);
      if (TrainerUi::Button("+$100,000")) AddMoney(view, 100000);
    }

    ImGui::TableNextColumn();
    TrainerUi::SectionBreak();
    TrainerUi::Heading("Wanted level", 26);
    CodeButton("Wanted +", PlayerWantedUp, code);
    TrainerUi::SameLineIfRoom(120);
    CodeButton("Wanted -", PlayerWantedDown, code);
    CodeButton("Clear Wanted", PlayerClearWanted, code, true);

    ImGui::TableNextColumn();
    TrainerUi::SectionBreak();
    if (ImGui::CollapsingHeader("Body & skills")) {
      CodeButton("Fat", PlayerFat, code);
      TrainerUi::SameLineIfRoom(90);
      CodeButton("Skinny", PlayerSkinny, code);
      TrainerUi::SameLineIfRoom(90);
      CodeButton("Muscle", PlayerMuscle, code);
      CodeButton("Max Stamina", PlayerMaxStamina, code);
      TrainerUi::SameLineIfRoom(130);
      CodeButton("Adrenaline", PlayerAdrenaline, code);
      CodeButton("Ninja Outfit", PlayerNinjaOutfit, code);
      CodeButton("Max Weapon Skills", PlayerMaxWeaponSkills, code);
      CodeButton("Max Vehicle Skills", PlayerMaxVehicleSkills, code);
    }
    ImGui::EndTable();
  }
  // Outside the table, so these two buttons are drawn even when BeginTable returned false.
  TrainerUi::SectionBreak();
  CodeButton("Reset All Cheats", PlayerResetAllCheats, code);
  TrainerUi::SameLineIfRoom(100);
  CodeButton("Suicide", PlayerSuicide, code);
  return code;
}

// [SECTION] The page

void PlayerPage() {
  // Looked up anew in every frame the page is drawn, and everything below relies on it not being
  // 0.
  const HostAddr ped = Host::FindPlayerPed();
  if (!ped) {
    ImGui::TextUnformatted("No player ped found.");
    return;
  }
  PersistentFlags& flags = PersistentFlags::Get();
  const HostAddr info = Host::PlayerInfoOf(ped);
  // A working copy for this frame: PlayerOptions edits it, and the flags and the game's money are
  // written from it afterwards. The order of the values must follow the fields of
  // PlayerOptionsView.
  PlayerOptionsView view{flags.infiniteHealth, flags.infiniteArmour, flags.neverWanted, flags.godMode,
                         flags.freezePlayer,   info != 0,            info ? Host::Money(info) : 0};

  bool autowalk = Autowalk::IsOn();
  // The local bool only feeds the checkbox. Toggle flips the real state, and the next frame reads
  // it back through IsOn.
  if (TrainerUi::Checkbox("Autowalk", &autowalk)) Autowalk::Toggle();
  TrainerUi::StatusBox(Autowalk::StatusText().c_str(), 1);
  if (TrainerUi::Button("Restore Movement")) {
    // The view too: it is written back below and would switch the freeze on again.
    flags.freezePlayer = false;
    view.freezePlayer = false;
    // Toggle would switch autowalk on if it were off, hence the test.
    if (Autowalk::IsOn()) Autowalk::Toggle();
    AnimationSequencer::Stop();
  }

  const int code = PlayerOptions(view);
  // Catches the step from off to on and notes where the player stands at that moment. It has to
  // run before flags.freezePlayer is overwritten below; while the freeze stays on, the noted
  // position is left alone.
  if (view.freezePlayer && !flags.freezePlayer) flags.freezePosition = Host::EntityPosition(ped);
  flags.infiniteHealth = view.infiniteHealth;
  flags.infiniteArmour = view.infiniteArmour;
  flags.neverWanted = view.neverWanted;
  flags.godMode = view.godMode;
  flags.freezePlayer = view.freezePlayer;
  // Written in each frame that has player info, changed or not.
  if (info) Host::SetMoney(info, view.money);
  // Runs last on purpose: if a cheat routine or ResetAllCheats changes the money or the flags, the
  // older values in the view would overwrite that result were they written back afterwards.
  Act(ped, code);
}

}  // namespace MenuPages
