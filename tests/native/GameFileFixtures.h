// Small game files written by the tests themselves: ANP3 animation files and version-2 IMG
// archives, each only as large as the case it shows, and the text files of a small game.
// The fuzz targets' seed corpora are made from them too.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void Put16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// A name field of n bytes: the text, NUL-padded; a text of n characters fills it with no NUL.
inline void PutName(Bytes& out, const std::string& name, size_t n = 24) {
  for (size_t i = 0; i < n; ++i) out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

struct IfpObject {
  uint32_t type = 3;    // 3: 10 bytes a frame, 4: 16 bytes a frame
  uint32_t frames = 1;
};

struct IfpAnimation {
  std::string name;
  std::vector<IfpObject> objects = {IfpObject{}};
};

// An ANP3 file whose declared counts are the real ones (a test edits the bytes for other
// cases). A frame type the reader does not know gets 10 bytes a frame.
inline Bytes IfpFile(const std::vector<IfpAnimation>& animations) {
  Bytes out = {'A', 'N', 'P', '3'};
  Put32(out, 0);  // not read
  PutName(out, "fixture");
  Put32(out, static_cast<uint32_t>(animations.size()));
  for (const IfpAnimation& animation : animations) {
    PutName(out, animation.name);
    Put32(out, static_cast<uint32_t>(animation.objects.size()));
    Put32(out, 0);
    Put32(out, 0);
    for (const IfpObject& object : animation.objects) {
      PutName(out, "bone");
      Put32(out, object.type);
      Put32(out, object.frames);
      Put32(out, 0);
      const size_t frameSize = object.type == 4 ? 16 : 10;
      out.insert(out.end(), size_t(object.frames) * frameSize, 0x5A);
    }
  }
  return out;
}

// n animations named a0, a1, ... without objects.
inline std::vector<IfpAnimation> ManyAnimations(uint32_t n) {
  std::vector<IfpAnimation> animations(n);
  for (uint32_t i = 0; i < n; ++i) animations[i] = {"a" + std::to_string(i), {}};
  return animations;
}

struct ImgMember {
  std::string name;
  Bytes bytes;
  // When set, the directory says this instead of where the bytes really are.
  int64_t offsetSectors = -1;
  int32_t sizeSectors = -1;
};

// A VER2 archive: the directory, then each member from a sector boundary, padded to whole
// sectors. The second size field holds a value the reader must skip.
inline std::string ImgFile(const std::vector<ImgMember>& members) {
  constexpr size_t kSector = 2048;
  const size_t directoryBytes = 8 + 32 * members.size();
  size_t nextSector = (directoryBytes + kSector - 1) / kSector;
  Bytes directory = {'V', 'E', 'R', '2'};
  Put32(directory, static_cast<uint32_t>(members.size()));
  Bytes data;
  for (const ImgMember& member : members) {
    const size_t sectors = (member.bytes.size() + kSector - 1) / kSector;
    Put32(directory, member.offsetSectors >= 0 ? static_cast<uint32_t>(member.offsetSectors)
                                               : static_cast<uint32_t>(nextSector));
    Put16(directory, static_cast<uint16_t>(member.sizeSectors >= 0 ? member.sizeSectors : sectors));
    Put16(directory, 0xBEEF);
    PutName(directory, member.name);
    Bytes padded = member.bytes;
    padded.resize(sectors * kSector, 0);
    data.insert(data.end(), padded.begin(), padded.end());
    nextSector += sectors;
  }
  directory.resize(((directoryBytes + kSector - 1) / kSector) * kSector, 0);
  std::string file(directory.begin(), directory.end());
  file.append(data.begin(), data.end());
  return file;
}

inline std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The text files of a small installed game: its peds, its paints, and a gta.dat naming two
// zone files (a city and two boxes of one district).
inline const char* const kPedsIde = "peds\n7, male01\n8, two words\nx, refused\nend\n";
inline const char* const kCarcolsDat = "col\n0,0,0\n245,245,245\nend\ncar\nlandstal, 1,0\nend\n";
inline const char* const kGtaDat = "IPL data\\map.zon\nIPL data\\info.zon\n";
inline const char* const kMapZon = "LA, 3, 0, 0, -100, 4000, 4000, 900, 1, LA\n";
inline const char* const kInfoZon =
    "GAN1, 0, 2400, 2400, 0, 2600, 2600, 200, 1, GAN\n"
    "GAN2, 0, 2400, 2600, 0, 2500, 2700, 200, 1, GAN\n";

// The game's shop stock, "data\\shopping.dat": a Clothes section among others, with its
// commas, comments and prices.
inline const char* const kShoppingDat =
    "section food # not clothes\nburger burglbl 10\nend\n"
    "section clothes\n"
    "vest, vestlbl, vestmdl, 0, 100 # a top\n"
    "jeans jeanslbl jeansmdl 2 400\n"
    "cap caplbl capmdl 16\n"
    "watch watchlbl watchmdl 14\n"
    "end\n";

}  // namespace fixtures
