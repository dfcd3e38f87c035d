#include "level/driving_scene.h"

#include "progress/modes.h"

void DrivingScene::Awake() {
  // Before either half starts, so only the chosen one ever runs.
  const bool drifting = progress::drivingRoute == progress::kRouteDrift;
  if (auto* q = quiz.get()) q->SetActive(!drifting);
  if (auto* d = drift.get()) d->SetActive(drifting);
}

void DrivingScene::Describe(eng::TypeBuilder<DrivingScene>& t) {
  t.Static("route", &progress::drivingRoute).Field("quiz", &DrivingScene::quiz).Field("drift", &DrivingScene::drift);
}
