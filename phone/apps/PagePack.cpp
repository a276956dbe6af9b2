#include "phone/apps/PagePack.h"

namespace PagePack {

// Waiting for the page pack's own issue (the pack is not in the asset pack yet): the
// browser has no pages.
bool Load(const std::string&) { return false; }

void ReleaseImage() {}

}  // namespace PagePack
