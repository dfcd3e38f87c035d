/*
 * Shows saved progress on the level-select grid. LevelTiles rereads the preferences on a timer and
 * updates its tiles from parallel lists matched by index, where a list may be short or hold empty
 * references. LevelPages shows the way to a second page only when the current mode has enough
 * levels.
 */
#include "menu/level_tiles.h"

#include <algorithm>
#include <cstdio>

#include "level/level_clock.h"
#include "platform/engine/registry.h"
#include "progress/keys.h"
#include "progress/modes.h"

void LevelTiles::Update() {
  // Progress can change while the grid is up (a purchase, a console write).
  if (sinceRefresh_ >= kRefreshSeconds) Refresh();
  // Unscaled time keeps the refresh going even when the time scale is 0.
  sinceRefresh_ += time().unscaledDeltaTime;
}

void LevelTiles::Refresh() {
  sinceRefresh_ = 0;
  const progress::ModeInfo* info = mode.empty() ? progress::ModeNumbered(prefs().GetInt(progress::kMode))
                                                : progress::ModeNamed(mode);
  const std::string name = info ? info->name : "";
  // Only a grid without a fixed mode uses the completion counter. With a named mode nothing is
  // locked, and stars alone mark a level finished.
  const char* counterKey = mode.empty() && info ? info->completionKey : nullptr;
  const int32_t done = counterKey ? prefs().GetInt(counterKey) : 0;
  const size_t n = std::max({locks.size(), stars.size(), fresh.size(), buttons.size()});
  for (size_t i = 0; i < n; ++i) {
    const int level = static_cast<int>(i) + firstLevel;
    // With gating on and 3 levels done, levels 1 to 3 are finished, level 4 is open and fresh, and
    // level 5 is locked because 3 < 4.
    const bool locked = gated && counterKey && done < level - 1;
    const int32_t best = name.empty() ? 0 : prefs().GetInt(progress::BestStarsKey(name, level));
    const bool finished = best > 0 || (counterKey && done >= level);
    if (i < locks.size())
      if (auto* o = locks[i].get()) o->SetActive(locked);
    if (i < stars.size())
      if (auto* o = stars[i].get()) o->SetActive(!locked && finished);
    if (i < fresh.size())
      if (auto* o = fresh[i].get()) o->SetActive(!locked && !finished);
    if (i < buttons.size())
      if (auto* b = buttons[i].get()) b->pressable = !locked;
    if (i < bestTimes.size())
      if (auto* t = bestTimes[i].get()) {
        const int32_t ms = name.empty() ? 0 : prefs().GetInt(progress::BestTimeKey(name, level));
        // Zero means no time is stored; 83450 ms is passed on as 83.45 seconds.
        t->text = ms > 0 && !locked ? level::FormatTime(ms / 1000.0) : "";
      }
    if (i < pictures.size())
      if (auto* img = pictures[i].get()) {
        // Made by tools/levels/make_pictures.py; a locked level shows its picture dimmed.
        char file[64];
        if (info) std::snprintf(file, sizeof file, "pictures/levels/%s_%02d.png", info->pictures, level);
        img->picture = info ? file : "";
        img->color = locked ? eng::Color{0.35f, 0.35f, 0.38f, 1} : eng::Color{0.85f, 0.85f, 0.88f, 1};
      }
    // starImages is one flat list with three per tile: tile index 2 uses entries 6 to 8, and a
    // best of 2 fills the first two.
    for (size_t k = 0; k < 3; ++k)
      if (i * 3 + k < starImages.size())
        if (auto* img = starImages[i * 3 + k].get())
          img->picture = static_cast<int32_t>(k) < best ? "star_full" : "star_empty";
  }
}

void LevelTiles::Describe(eng::TypeBuilder<LevelTiles>& t) {
  t.Field("mode", &LevelTiles::mode)
      .Field("gated", &LevelTiles::gated)
      .Field("firstLevel", &LevelTiles::firstLevel)
      .Field("buttons", &LevelTiles::buttons)
      .Field("locks", &LevelTiles::locks)
      .Field("stars", &LevelTiles::stars)
      .Field("starImages", &LevelTiles::starImages)
      .Field("bestTimes", &LevelTiles::bestTimes)
      .Field("pictures", &LevelTiles::pictures)
      .Field("fresh", &LevelTiles::fresh);
}

// firstLevel is the second page's first level: if it is 13, a mode with 12 levels has no such page
// and one with 13 does.
bool LevelPages::HasSecondPage() {
  const progress::ModeInfo* m = progress::ModeNumbered(prefs().GetInt(progress::kMode));
  return m && m->levels >= firstLevel;
}

void LevelPages::OnEnable() {
  if (auto* p = page.get()) p->SetActive(false);
}

// The mode is written just after the grid shows, so this looks every frame.
void LevelPages::Update() {
  const bool more = HasSecondPage();
  if (auto* n = next.get(); n && n->activeSelf() != more) n->SetActive(more);
  // Closes a page left open when the mode changes to one without it. This bypasses Close, so no
  // click sounds.
  if (auto* p = page.get(); p && !more && p->activeSelf()) p->SetActive(false);
}

void LevelPages::Click() {
  // A stored 0 means sound is on, which is also what the click needs to play.
  if (prefs().GetInt(progress::kSound) == 0)
    if (auto* c = click.get()) c->Play();
}

void LevelPages::Open() {
  // Checked again here because the op can be called by name, without the next button showing.
  if (!HasSecondPage()) return;
  Click();
  if (const progress::ModeInfo* m = progress::ModeNumbered(prefs().GetInt(progress::kMode)); m && m->title)
    if (auto* t = title.get()) t->text = m->title;
  if (auto* p = page.get()) p->SetActive(true);
}

void LevelPages::Close() {
  Click();
  if (auto* p = page.get()) p->SetActive(false);
}

void LevelPages::Describe(eng::TypeBuilder<LevelPages>& t) {
  t.Field("next", &LevelPages::next)
      .Field("page", &LevelPages::page)
      .Field("title", &LevelPages::title)
      .Field("firstLevel", &LevelPages::firstLevel)
      .Field("click", &LevelPages::click)
      .Op("Open", &LevelPages::Open)
      .Op("Close", &LevelPages::Close);
}
