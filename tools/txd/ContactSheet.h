// One picture of a whole texture dictionary for people to review: every texture on a
// chequered ground (so that white glyphs and clear edges show), with its name, size, kind
// and storage (32-bit or DXT1) under it. Data textures are shown without their alpha; DXT1
// ones as the reader decoded them, so that what compression does shows too.
#pragma once

#include <string>

#include "tools/txd/TxdFormat.h"

namespace ContactSheet {

// Writes the sheet as a PNG, with the labels in the TrueType font at fontPath. False, with
// a reason, when the font or the file cannot be had.
bool Write(const Txd::Dictionary& dictionary, const std::string& title, const std::string& fontPath,
           const std::string& pngPath, std::string& error);

}  // namespace ContactSheet
