// Helpers shared by the Windows tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace wintest {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Put(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace wintest
