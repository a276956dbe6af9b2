// Pictures the Windows drawing tests keep for people to look at: PNG files in the
// "pictures" folder of the test's working folder (build/win64/pictures under ctest).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wintest {

// Writes width x height pixels (32-bit AARRGGBB words, rows top to bottom) as
// pictures/<name>.png; false when the file could not be written.
bool SavePicture(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

}  // namespace wintest
