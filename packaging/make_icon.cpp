// Writes the game's icon as PNG at each size asked for:
//   make_icon OUTDIR NAME SIZE...  ->  OUTDIR/SIZE/NAME.png
#include <stb/stb_image_write.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "platform/front/art/icon.h"

// Exits with 2 for bad arguments and 1 for a failed write.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make_icon OUTDIR NAME SIZE...\n";
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    int size = std::stoi(argv[i]);
    // Sizes are checked one at a time, so icons for earlier sizes are already on disk when a later
    // one is refused.
    if (size < 16 || size > 1024) {
      std::cerr << "make_icon: a size from 16 to 1024, not '" << argv[i] << "'\n";
      return 2;
    }
    std::filesystem::path dir = std::filesystem::path(argv[1]) / argv[i];
    std::filesystem::create_directories(dir);
    std::string file = (dir / (std::string(argv[2]) + ".png")).string();
    auto px = front::DrawIcon(size);
    // Four bytes a pixel, so a row of a 16-pixel icon spans 64 bytes; a zero result means failure.
    if (!stbi_write_png(file.c_str(), size, size, 4, px.data(), size * 4)) {
      std::cerr << "make_icon: cannot write '" << file << "'\n";
      return 1;
    }
  }
  return 0;
}
