#include "phone/shell/PhoneShell.h"

#include <cstring>

#include "data/PhoneStore.h"
#include "host/GameActions.h"

namespace PhoneShell {
namespace {

constexpr uint32_t kSubtitleMs = 4500;
constexpr size_t kSubtitleChars = 255;

// The game keeps a subtitle's text by pointer while it is up: each line gets a buffer of
// its own, so a line stays valid while up to seven later ones are shown.
constexpr size_t kSubtitleBuffers = 8;
char g_subtitles[kSubtitleBuffers][kSubtitleChars + 1];
size_t g_nextSubtitle = 0;

}  // namespace

const ToneEntry& ChosenTone(const std::vector<ToneEntry>& list, const char* key) {
  static const ToneEntry kNone{"None", ""};
  if (list.empty()) return kNone;
  const StoreValues& values = PhoneStore::Get().values;
  const auto stored = values.find(key);
  if (stored == values.end()) return list.front();
  const std::string& name = stored->second == "Holtmere" ? std::string("Ostrelle") : stored->second;
  for (const ToneEntry& tone : list) {
    if (tone.name == name) return tone;
  }
  return list.front();
}

void ShowSubtitle(const char* text) {
  if (!PhoneSettings::Get().subtitles || !text) return;
  char* buffer = g_subtitles[g_nextSubtitle];
  g_nextSubtitle = (g_nextSubtitle + 1) % kSubtitleBuffers;
  std::strncpy(buffer, text, kSubtitleChars);
  buffer[kSubtitleChars] = '\0';
  Host::ShowSubtitle(buffer, kSubtitleMs);
}

}  // namespace PhoneShell
