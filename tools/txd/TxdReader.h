// Reads a texture dictionary of the form San Andreas loads (tools/txd/TxdFormat.h) from
// bytes in memory. The bytes come from outside: every chunk's size and every level's size
// is checked against what remains of its parent before it is used, in 64-bit arithmetic,
// and nothing is allocated for a length that has not been checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/txd/TxdFormat.h"

namespace TxdReader {

// The whole dictionary. False, with one line beginning "txd: " that names the first thing
// wrong (a chunk cut off or longer than what holds it, a texture the game's Direct3D 9
// loader would not take); out is then left empty. Rasters without alpha (X8R8G8B8) are
// handed back with every alpha byte 0xFF, and DXT1 rasters decoded to 32-bit pixels, as the
// device would sample them.
bool Read(const uint8_t* bytes, size_t size, Txd::Dictionary& out, std::string& error);

}  // namespace TxdReader
