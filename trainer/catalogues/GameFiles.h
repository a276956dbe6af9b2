// Where the installed game's own data files are, and reading them as text. The trainer's
// catalogues all read the game's files through here, so they agree on where the game is.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace GameFiles {

// The folder of the game executable, with its trailing separator. Empty when the
// executable's path has no separator at all: the game's files are then looked up relative
// to the current folder, which is where such a game was started from.
std::string Folder();

// A file of the game, relative to its folder and written as the game writes it
// ("data\\peds.ide", "anim\\anim.img").
std::string Path(const std::string& relative);

// The next line of a text file, without its line end; false once the file has no more.
bool ReadLine(FILE* file, std::string& line);

}  // namespace GameFiles
