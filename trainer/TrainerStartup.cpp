#include "trainer/TrainerStartup.h"

#include <string>

#include "host/ExecutableCheck.h"
#include "host/GameProcessEvent.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "trainer/TrainerTick.h"
#include "trainer/actions/AnimationHotkeys.h"
#include "trainer/menu/TrainerHooks.h"

namespace TrainerStartup {
namespace {

bool g_started = false;

}  // namespace

void OnGameProcess() { TrainerTick(); }

bool Started() { return g_started; }

void Start() {
  // The trainer writes the log's first lines; the phone's start-up finds it open.
  Log::Open("ostrelle-phone.log", "Ostrelle phone");
  const std::string standalone = Platform::FolderOf(Platform::ExecutablePath()) + "ostrelle-trainer.asi";
  if (Platform::FileExists(standalone)) {
    Log::Print("trainer: ostrelle-trainer.asi is installed too - it is the trainer, the phone's copy stands down");
    return;
  }
  Log::Print("trainer: the phone's own trainer starting");
  if (!Host::ProbeLayout()) {
    Log::Print("Unsupported game layout; trainer disabled");
    return;
  }
  InstrumentBlock::SetText("preview", "Live streamed DFF/TXD / isolated viewer");
  // Handlers run in the order added: every tick runs the trainer's stages, then the
  // installer. Without the event there is no trainer at all (its line is in the log).
  if (!GameProcessEvent::Add(OnGameProcess)) return;
  g_started = true;
  TrainerHookInstaller::Init();
  AnimationHotkeys::Load();
}

}  // namespace TrainerStartup
