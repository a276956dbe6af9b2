/*
 * Starts a thread that opens the log and records there why the phone stands down, if it does.
 */
#include "host/Startup.h"

#include "host/Host.h"
#include "host/Log.h"
#include "host/Platform.h"

void ProcessAttach() { Platform::StartThread(StartThread); }

uint32_t StartThread() {
  // Opened before the checks, so that either reason for standing down can be logged.
  Log::Open("ostrelle-phone.log", "Ostrelle phone");
  Log::Print("ostrelle-phone %s", kPhoneVersion);
  if (Platform::IsModuleLoaded("samp.dll") || Platform::IsModuleLoaded("drmp.dll")) {
    Log::Print("phone: multiplayer - the server's phone is in charge, standing down");
    return 0;
  }
  if (!Host::CheckExecutable()) {
    Log::Print("phone: unsupported executable - standing down");
    return 0;
  }
  return 0;
}
