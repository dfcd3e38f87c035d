#pragma once
// The road signs of the quiz, drawn by the game's own code (256 x 256 RGBA).
#include <string_view>
#include <vector>

#include "platform/front/art/pictures.h"

namespace front {

// The kinds drawn, as in "sign/<kind>".
const std::vector<std::string_view>& SignKinds();
// Empty for a kind not in SignKinds().
Picture DrawSign(std::string_view kind);

}  // namespace front
