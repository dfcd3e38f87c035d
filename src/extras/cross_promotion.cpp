/*
 * Rotates banners and icons with coroutines that do one round and then start themselves again by
 * name, and sends button presses to store pages. Those names must match the ones registered in
 * Describe. The icon classes keep their position in temp, so a new round carries on from the last.
 */
#include "extras/cross_promotion.h"

#include "progress/store_pages.h"

namespace {

void Show(const eng::ObjRef& o, bool on) {
  if (auto* p = o.get()) p->SetActive(on);
}

// Entry i of an array the scene may have left short: nothing past its end.
template <class T>
const T* At(const std::vector<T>& v, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

void Staticadswork::OnEnable() { StartSequence(AdsWork(), "AdsWork"); }

// The order is banner 3, 2, 1, nine seconds a round. Each step sets all three, so it does not
// matter which were showing before.
eng::Task Staticadswork::AdsWork() {
  Show(StaticAd3, true);
  Show(StaticAd2, false);
  Show(StaticAd1, false);
  co_await eng::WaitSeconds(3);
  Show(StaticAd1, false);
  Show(StaticAd2, true);
  Show(StaticAd3, false);
  co_await eng::WaitSeconds(3);
  Show(StaticAd3, false);
  Show(StaticAd2, false);
  Show(StaticAd1, true);
  co_await eng::WaitSeconds(3);
  world().StartSequence(*this, "AdsWork");
}

void Staticadswork::Ad1() { progress::OpenStorePage(*this, progress::StorePage::A); }
void Staticadswork::Ad2() { progress::OpenStorePage(*this, progress::StorePage::B); }
void Staticadswork::Ad3() { progress::OpenStorePage(*this, progress::StorePage::C); }
void Staticadswork::Ad4() { progress::OpenStorePage(*this, progress::StorePage::D); }

void Staticadswork::Describe(eng::TypeBuilder<Staticadswork>& t) {
  t.Field("StaticAd1", &Staticadswork::StaticAd1)
      .Field("StaticAd2", &Staticadswork::StaticAd2)
      .Field("StaticAd3", &Staticadswork::StaticAd3)
      .Op("Ad1", &Staticadswork::Ad1)
      .Op("Ad2", &Staticadswork::Ad2)
      .Op("Ad3", &Staticadswork::Ad3)
      .Op("Ad4", &Staticadswork::Ad4)
      .Sequence("AdsWork", &Staticadswork::AdsWork);
}

void IconPromotions::OnEnable() {
  // Shows the first picture without waiting for the interval. temp is left alone, so the next
  // change still goes to the entry after temp.
  if (auto* img = icon_sprite.get())
    if (auto* first = At(icons, 0)) img->picture = *first;
  StartSequence(change_urls(), "change_urls");
}

eng::Task IconPromotions::change_urls() {
  co_await eng::WaitRealSeconds(time_to_change);
  // Runs 0 to 45: 44 goes to 45, and 45 back to 0. Past the end of a shorter list the last picture
  // stays up until the index wraps.
  temp = temp > 44 ? 0 : temp + 1;
  if (auto* img = icon_sprite.get())
    if (auto* pic = At(icons, temp)) img->picture = *pic;
  // Lets a frame pass in every round, so even a zero interval cannot restart within the same
  // frame.
  co_await eng::NextFrame();
  world().StartSequence(*this, "change_urls");
}

void IconPromotions::Describe(eng::TypeBuilder<IconPromotions>& t) {
  t.Field("time_to_change", &IconPromotions::time_to_change)
      .Field("icon_sprite", &IconPromotions::icon_sprite)
      .Field("icons", &IconPromotions::icons)
      .Field("temp", &IconPromotions::temp)
      .Sequence("change_urls", &IconPromotions::change_urls);
}

void IconOpponent::OnEnable() { StartSequence(change_urls(), "change_urls"); }

eng::Task IconOpponent::change_urls() {
  co_await eng::WaitRealSeconds(time_to_change);
  temp = temp > 4 ? 0 : temp + 1;
  if (auto* shown = At(icons, temp)) Show(*shown, true);
  // The icon to hide is one step behind, with 5 behind 0. The scene must therefore begin with only
  // the icon at temp showing.
  if (auto* previous = At(icons, temp == 0 ? 5 : temp - 1)) Show(*previous, false);
  co_await eng::NextFrame();
  world().StartSequence(*this, "change_urls");
}

void IconOpponent::Describe(eng::TypeBuilder<IconOpponent>& t) {
  t.Field("time_to_change", &IconOpponent::time_to_change)
      .Field("icons", &IconOpponent::icons)
      .Field("temp", &IconOpponent::temp)
      .Sequence("change_urls", &IconOpponent::change_urls);
}
