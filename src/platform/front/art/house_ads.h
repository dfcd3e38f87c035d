#pragma once
// The ads' pictures: the local ad network's house ads (other games of ours,
// advertised, with room for their words: HouseAdCopyFor in pictures.h) and
// the promotion banners and splash, a car on a gradient of the name's colours.
#include <string_view>

#include "platform/front/art/pictures.h"

namespace front {

// Empty for a name that is not a house ad.
Picture DrawHouseAd(std::string_view name);
// 256 x 144, coloured by the name.
Picture DrawPromoAd(std::string_view name);

}  // namespace front
