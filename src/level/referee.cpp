/*
 * Lets car code ask whether a level is being driven and pass a park on to the rating in its world.
 */
#include "level/referee.h"

namespace level {

bool LevelDriven() {
  const Referee* r = Referee::current.get();
  return !r || !r->object().activeInHierarchy() || r->Driving();
}

void ParkRating::RateIn(eng::World& w, const eng::Object& car, const eng::Object& spot) {
  ParkRating* s = current_.get();
  if (s && &s->world() == &w && s->isActiveAndEnabled()) s->Rate(car, spot);
}

}  // namespace level
