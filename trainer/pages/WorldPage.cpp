// The World tab: a board of buttons, each running one of the game's weather, time, gang
// and party cheat routines.
#include "host/GameOperations.h"
#include "imgui.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/pages/MenuPages.h"

namespace MenuPages {
namespace {

// One button of the board. Pressing it calls the routine and nothing else; no state of the effect
// is kept here.
struct WorldButton {
  const char* label;
  HostAddr routine;
  bool rowEnds;  // the next button starts a new row
};

// Sections: a heading or a collapsing header (closed at first) over rows of buttons.
struct WorldSection {
  const char* title;
  bool collapsing;
  const WorldButton* buttons;
  int count;
};

// Drawn as a row of four and a row of three when there is room; Rainy closes the first.
constexpr WorldButton kWeather[] = {
    {"Sunny", HostCheat::Sunny, false},         {"Extra Sunny", HostCheat::ExtraSunny, false},
    {"Cloudy", HostCheat::Cloudy, false},       {"Rainy", HostCheat::Rainy, true},
    {"Foggy", HostCheat::Foggy, false},         {"Sandstorm", HostCheat::Sandstorm, false},
    {"Thunderstorm", HostCheat::Thunderstorm, true},
};
constexpr WorldButton kTime[] = {
    {"Midnight", HostCheat::Midnight, false},
    {"Dusk", HostCheat::Dusk, false},
    {"Fast Time", HostCheat::FastTime, false},
    {"Slow Time", HostCheat::SlowTime, true},
};
// The row flags give four buttons, then Max Wanted alone, then two.
constexpr WorldButton kChaos[] = {
    {"Riot", HostCheat::Riot, false},
    {"Gang War", HostCheat::GangWar, false},
    {"Gangland", HostCheat::Gangland, false},
    {"Mayhem", HostCheat::Mayhem, true},
    {"Max Wanted", HostCheat::MaxWanted, true},
    {"Everybody Attacks Player", HostCheat::EverybodyAttacksPlayer, false},
    {"Countryside Invasion", HostCheat::CountrysideInvasion, true},
};
constexpr WorldButton kParty[] = {
    {"Beach Party", HostCheat::BeachParty, false},     {"Funhouse", HostCheat::Funhouse, false},
    {"Village People", HostCheat::VillagePeople, true}, {"Lovefist", HostCheat::Lovefist, false},
    {"Elvis Lives", HostCheat::ElvisLives, false},     {"Love Conquers All", HostCheat::LoveConquersAll, true},
};

// Takes the count from the array's own type, so a button added to a table is drawn without a
// number to update. The section keeps only a pointer, which is fine for these tables as they last
// for the whole run.
template <int N>
constexpr WorldSection Section(const char* title, bool collapsing, const WorldButton (&buttons)[N]) {
  return {title, collapsing, buttons, N};
}

// The order here is the order on the page.
constexpr WorldSection kSections[] = {
    Section("Weather", false, kWeather),
    Section("Time", false, kTime),
    Section("Chaos & gangs", true, kChaos),
    Section("People & party effects", true, kParty),
};

void DrawSectionButtons(const WorldSection& section) {
  for (int i = 0; i < section.count; ++i) {
    const WorldButton& button = section.buttons[i];
    if (TrainerUi::Button(button.label)) Host::RunCheat(button.routine);
    // Asked after a button, for the one that follows. The last entry of each table therefore needs
    // rowEnds, or the next section would be drawn on the same line; a narrow window may break a
    // row earlier.
    if (!button.rowEnds) TrainerUi::SameLineIfRoom(180);
  }
}

}  // namespace

void WorldPage() {
  // Puts breaks only between sections: four sections get three, and none stands at the top.
  bool first = true;
  for (const WorldSection& section : kSections) {
    if (!first) TrainerUi::SectionBreak();
    first = false;
    if (section.collapsing) {
      // The buttons of a closed header are not drawn at all, so their routines can be reached only
      // while it is open.
      if (ImGui::CollapsingHeader(section.title)) DrawSectionButtons(section);
    } else {
      TrainerUi::Heading(section.title, 26);
      DrawSectionButtons(section);
    }
  }
}

}  // namespace MenuPages
