#pragma once
// Store pages A to D of other apps, and the one way the game opens them. The
// addresses are settings ("store.pageA" .. "store.pageD" in
// data/settings.json); the same letter is the same page everywhere in the game.
#include <string>

#include "platform/engine/services.h"
#include "platform/engine/world.h"

namespace progress {

enum class StorePage : char { A = 'A', B = 'B', C = 'C', D = 'D' };

inline constexpr const char* kStorePageA = "store.pageA";
inline constexpr const char* kStorePageB = "store.pageB";
inline constexpr const char* kStorePageC = "store.pageC";
inline constexpr const char* kStorePageD = "store.pageD";
// The game's own page, where the rate card sends the player.
inline constexpr const char* kStorePageSelf = "store.self";

// The settings name of a page: "store.page" and its letter.
const char* StorePageKey(StorePage page);

enum class StoreOpen {
  Opened,       // the address went to the URL opener
  Unavailable,  // no settings or no URL opener among the services
  NoAddress,    // the setting is missing or empty
};

// Hands the address under the settings name `key` to the URL opener. Nothing
// happens when the services lack either, or the setting is empty.
StoreOpen OpenStorePage(const eng::Services& s, const std::string& key);
StoreOpen OpenStorePage(const eng::Services& s, StorePage page);

// The same from a behaviour, writing "no address for <key>" to its log when
// the setting is empty; the game keeps running either way.
void OpenStorePage(const eng::Behaviour& from, StorePage page);

// `link` names a page by its setting ("store.pageA") or is the address
// itself: the setting's address when it has one, otherwise `link` as it is,
// goes to the URL opener (when there is one).
void OpenStorePageOrAddress(const eng::Services& s, const std::string& link);

}  // namespace progress
