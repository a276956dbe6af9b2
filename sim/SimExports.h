// The plug-in's exports as another module of the game's process calls them: a script's
// "export NAME [ARGS]" line names one and gives its arguments as numbers; the call is made
// with them as that module's code would make it (its outputs in the caller's own memory, a
// route as a list of points) and what it answered is said in one line.
//   std::string error;  SimExports::Check("OstrelleTrainerActionLabel 3", error);
//   SimExports::Call(plugin, "OstrelleTrainerActionLabel 3")  // "answered \"Never wanted\""
//
// The table knows every export of the family by its shape: what it takes and what it gives
// back. A name it does not know, or arguments that do not fit the shape, are refused when
// the script is read, never when the run is under way.
#pragma once

#include <string>

namespace sim::SimExports {

// True when call ("NAME ARGS...") names an export and gives what its shape takes; else
// false with what is wrong in error.
bool Check(const std::string& call, std::string& error);

// Calls the export through the plug-in's library handle (dlopen's), on the caller's thread,
// and says what it answered: "returned" for an export that answers nothing, "answered 1",
// "answered 0.25", "answered \"text\"", "answered 1 with 0.5, 0.25" for one that writes
// outputs, "answered a texture" or "answered null" for a pointer. A call Check refuses, or an
// export the library does not have, says so instead.
std::string Call(void* plugin, const std::string& call);

}  // namespace sim::SimExports
