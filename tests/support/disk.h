#pragma once
// A small disk of the test's own (a tmpfs it mounts, needs root) and filling it.
#include <sys/mount.h>

#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

// Unmounts `where` when it goes, if anything was mounted there.
struct Mount {
  std::string where;
  ~Mount() {
    if (!where.empty()) umount2(where.c_str(), MNT_DETACH);
  }
};

// Fills the disk under `dir` to the last byte: whole blocks, then the last part of a block.
inline void FillDisk(const std::string& dir) {
  std::ofstream f(dir + "/filler", std::ios::binary | std::ios::app);
  std::string block(4096, 'x');
  for (int i = 0; i < (1 << 20) && f.write(block.data(), static_cast<std::streamsize>(block.size())); ++i) {}
  f.close();
  std::ofstream bytes(dir + "/filler-bytes", std::ios::binary);
  for (int i = 0; i < 4096 && bytes.put('x'); ++i) {}
}

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
