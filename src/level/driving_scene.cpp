#include "level/driving_scene.h"

int32_t DrivingScene::route = DrivingScene::kQuiz;

void DrivingScene::Awake() {
  // Before either half starts, so only the chosen one ever runs.
  if (auto* q = quiz.get()) q->SetActive(route != kDrift);
  if (auto* d = drift.get()) d->SetActive(route == kDrift);
}

void DrivingScene::Describe(eng::TypeBuilder<DrivingScene>& t) {
  t.Static("route", &DrivingScene::route).Field("quiz", &DrivingScene::quiz).Field("drift", &DrivingScene::drift);
}
