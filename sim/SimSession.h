// What a session's script changes besides the player's keys and mouse, as a frame ends: the
// world ("world ..." lines) and the files other programs hold ("file ..." lines). The script
// reader checks a change with these rules when it reads the line; the runner makes it once
// the frame it names is over, so the plug-in meets it from the next frame on.
//   world vehicle | foot            CJ seated in a new car (a Sabre at Grove Street) or on foot
//   world place X Y Z               CJ put there
//   world mission on | off          the main script's on-mission variable
//   world money N                   CJ's money, what the game's score commands read and change
//   world health N                  CJ's health (0 to 1000)
//   world wanted N                  CJ's wanted level (0 to 6)
//   world kill crew                 the living crew member (a courier, an officer, a medic or
//                                   a firefighter of the city services) nearest CJ dies
//   world audio loaded | finished   from then on the game's mission audio has loaded when
//                                   asked, and then has finished too
//   file unreadable NAME            another program holds NAME (in the game folder, else the
//   file readable NAME              user folder) without sharing it, or lets it go
#pragma once

#include <string>

namespace sim {

class SimGame;
struct InputEvent;

namespace SimSession {

// True when change (the words after "world") is one of the changes above; else false with
// what is wrong in error.
bool CheckWorldChange(const std::string& change, std::string& error);
// Makes a checked change; what the runner says of it when it could not be made (no crew
// member to kill), else empty.
std::string ChangeWorld(SimGame& game, const std::string& change);

// True when name is a file name a script may give: relative, within the folder.
bool CheckFileName(const std::string& name, std::string& error);
// The file's path as the plug-in names it: in the game folder when it is there, else in the
// user folder when it is there, else in the game folder.
std::string FilePath(SimGame& game, const std::string& name);
void SetFileReadable(SimGame& game, const std::string& name, bool readable);

// Plays a line SimInput::TakeFrameEnds gave: a launch (the Games screen's tap, through the
// plug-in's OstrelleLaunchGame), a change of the world, a file held or let go, an export
// called (sim/SimExports.h); plugin is the plug-in's library handle. What the runner says of
// it: an export's call and answer, a game or a change that was not there; else empty.
std::string PlayFrameEnd(SimGame& game, void* plugin, const InputEvent& event);

}  // namespace SimSession
}  // namespace sim
