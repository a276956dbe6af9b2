// The native build of the plug-in is a shared library that the runner maps into the
// simulated game's process, as the ASI loader maps the DLL: static construction happens at
// load, then the runner calls this entry where the game would call DllMain.
#include "plugin/Startup.h"

extern "C" __attribute__((visibility("default"))) void OstrelleProcessAttach() { ProcessAttach(); }
