#pragma once
// Behaviour types made for the engine's own tests, registered in their own
// registry (TestRegistry) beside the engine's plain components.
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace testing_support {

// What every Probe did, in order: "<object name>:<event>".
std::vector<std::string>& ProbeEvents();

// Records its lifecycle and contacts, and carries one field of every kind.
class Probe : public eng::Behaviour {
 public:
  int32_t count = 0;
  float speed = 1;
  bool flag = false;
  std::string label;
  eng::Color tint;
  eng::Vec3 offset;
  eng::ObjRef target;
  eng::Ref<eng::Text> text;
  std::vector<eng::ObjRef> items;
  std::vector<int32_t> numbers;
  eng::Call onDone;
  static int32_t shared;
  static bool sharedFlag;
  static std::string sharedText;
  static eng::ObjRef sharedRef;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override;
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnTriggerEnter(eng::Object& o) override { Note("TriggerEnter:" + o.tag()); }
  void OnTriggerStay(eng::Object& o) override { Note("TriggerStay:" + o.tag()); }
  void OnTriggerExit(eng::Object& o) override { Note("TriggerExit:" + o.tag()); }
  void OnCollisionEnter(eng::Object& o) override { Note("CollisionEnter:" + o.tag()); }
  void OnCollisionStay(eng::Object& o) override { Note("CollisionStay:" + o.tag()); }
  void OnCollisionExit(eng::Object& o) override { Note("CollisionExit:" + o.tag()); }

  // Operations.
  void Bump() { ++count; }
  void Add(int32_t n) { count += n; }
  void Say(std::string s) { log().Write(s); }
  void Hide() { object().SetActive(false); }
  void Later() {
    Invoke([this] { log().Write("later"); }, 2.0, "Later");
  }
  // Sequences: "<name>:step1", a wait, "step2", a wait, "step3".
  eng::Task Steps();      // two waits of 1 s of game time
  eng::Task RealSteps();  // two waits of 1 s of real time
  eng::Task Frames();     // two waits of the next frame

  bool logUpdates = false;
  int updates = 0;
  static void Describe(eng::TypeBuilder<Probe>& t);

 private:
  void Note(const std::string& what);
};

// A component with no Update: per-frame work is opt-in.
class Quiet : public eng::Component {
 public:
  int32_t value = 0;
  static void Describe(eng::TypeBuilder<Quiet>& t) { t.Field("value", &Quiet::value); }
};

// The engine's components and the test types, registered once per process so
// that process-wide fields keep their true start values.
const eng::Registry& TestRegistry();

}  // namespace testing_support
