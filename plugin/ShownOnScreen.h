// What the game's screen shows of the plug-in, by name, as a session's pictures name it
// (docs/sessions.md): the runner holds each picture to it through the native build's export
// OstrelleShownScreen, and the tests read it. Native build only: the DLL has no use for it.
#pragma once

namespace ShownOnScreen {

// What the phone shows as PhoneHud::ShownScreen names it, then what that name leaves open:
// the running game's short name from the game table ("MiniGame Space Monkey"), the call's
// stage ("InCall Connected", CallState's names) and, while it asks CJ to choose, whose menu
// it is ("InCall Choose Emergency", "InCall Choose NonEmergency", a restaurant by its name:
// "InCall Choose Well Stacked Pizza"), the ringing screen's title ("Ringing Alarm") or the
// conversation's number ("Conversation 5551234"); then, while the trainer's menu is open over
// the game, "TrainerMenu" and its tab ("Away TrainerMenu Vehicles"). Words one space apart. A
// game not made from a row of the table adds no name. The text lasts until the next call.
// Game's main thread, between two frames; it reads and changes nothing.
const char* Name();

}  // namespace ShownOnScreen
