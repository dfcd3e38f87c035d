#pragma once
// The game's icon, drawn by code: a parking sign (a white P on a blue rounded
// square) with a small car under the bowl. The window shows it and the
// install step writes it as PNG.
#include <cstdint>
#include <vector>

namespace front {

// size x size RGBA pixels, rows top-down, straight alpha.
std::vector<uint8_t> DrawIcon(int size);

}  // namespace front
