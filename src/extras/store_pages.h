#pragma once
// Store pages A to D of other apps. The addresses are settings
// ("store.pageA" .. "store.pageD" in data/settings.json); the same letter is
// the same page everywhere in the game.
#include "platform/engine/world.h"

enum class StorePage : char { A = 'A', B = 'B', C = 'C', D = 'D' };

// Hands the page's address to the platform's URL opener. Nothing happens when
// the setting is missing; the game keeps running either way.
void OpenStorePage(const eng::Behaviour& from, StorePage page);
