// Writes a texture dictionary in the form San Andreas loads (tools/txd/TxdFormat.h): every
// chunk stamped with the game's library version, every size exact.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/txd/TxdFormat.h"

namespace TxdWriter {

// The whole file, DXT1 textures compressed level by level from their 32-bit levels. False,
// with a reason, for a dictionary the format cannot hold: a name of 32 characters or more,
// an empty texture, a level of the wrong size, a DXT1 texture with alpha or with a side
// that is not a multiple of 4, more than 65,535 textures or a file past 4 GiB.
bool Write(const Txd::Dictionary& dictionary, std::vector<uint8_t>& out, std::string& error);

}  // namespace TxdWriter
