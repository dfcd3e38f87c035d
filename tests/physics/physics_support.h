#pragma once
// Scenes built in code for the physics tests, on the real engine and Bullet.
#include <memory>
#include <string>
#include <vector>

#include <sstream>

#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "support/fixtures.h"

namespace physics_test {

// Records every contact event its object hears, as "kind:otherName".
class Recorder final : public eng::Component {
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(eng::Object& o) override { events.push_back("enter:" + o.name()); }
  void OnTriggerStay(eng::Object& o) override { events.push_back("tstay:" + o.name()); }
  void OnTriggerExit(eng::Object& o) override { events.push_back("exit:" + o.name()); }
  void OnCollisionEnter(eng::Object& o) override { events.push_back("begin:" + o.name()); }
  void OnCollisionStay(eng::Object& o) override { events.push_back("stay:" + o.name()); }
  void OnCollisionExit(eng::Object& o) override { events.push_back("end:" + o.name()); }
  int Count(const std::string& e) const {
    int n = 0;
    for (auto& x : events) n += x == e;
    return n;
  }
  static void Describe(eng::TypeBuilder<Recorder>&) {}
};

inline const eng::TypeInfo& RecorderType() {
  static eng::Registry reg = [] {
    eng::Registry r;
    r.Register<Recorder>("Recorder");
    return r;
  }();
  return *reg.Find<Recorder>();
}

class Scene {
 public:
  testing_support::WorldHarness h;
  eng::World& w() { return h.world(); }
  eng::PhysicsSystem& physics() { return *w().FindSystem<eng::PhysicsSystem>(); }
  void Frames(int n) { for (int i = 0; i < n; ++i) w().Frame(1.0f / 60.0f); }

  // A box collider; with mass > 0 also a dynamic body.
  eng::Object& Box(const std::string& name, eng::Vec3 pos, eng::Vec3 size, float mass = 0, bool trigger = false) {
    eng::Object& o = w().CreateObject(name);
    o.SetPosition(pos);
    auto& c = w().AddComponent<eng::BoxCollider>(o);
    c.size = size;
    c.isTrigger = trigger;
    if (mass > 0) w().AddComponent<eng::RigidBody>(o).mass = mass;
    return o;
  }
  eng::Object& Ground() { return Box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }
  Recorder& Record(eng::Object& o) { return static_cast<Recorder&>(w().AddComponent(o, RecorderType())); }
};

// The game's registry, services and engine parts on a test data folder
// (tests/data/physics: its scenes, with the shipped prefabs).
class SceneHarness {
 public:
  explicit SceneHarness(const std::string& dataDir = std::string(PARKING_TESTS_DIR) + "/data/physics") {
    app::GameRegistry().ResetStatics();
    std::string err;
    if (!scenes.Open(dataDir, err)) ADD_FAILURE() << err;
    eng::Services s;
    s.prefs = &prefs;
    s.log = &log;
    s.random = &random;
    s.url = &url;
    s.reachability = &reach;
    s.quit = &quit;
    s.settings = &settings;
    world_ = std::make_unique<eng::World>(app::GameRegistry(), s);
    world_->SetSceneSource(&scenes);
    console_ = std::make_unique<eng::Console>(*world_, log);
    app::PartContext ctx{*world_, *console_, log, settings, options_};
    parts_ = app::InstallParts(ctx);
  }
  ~SceneHarness() {
    world_.reset();
    parts_.clear();
    console_.reset();
    app::GameRegistry().ResetStatics();
  }
  eng::World& w() { return *world_; }
  eng::Console& console() { return *console_; }
  // Runs console lines; fails the test on the first line that does not hold.
  std::string Run(const std::string& lines) {
    std::istringstream in(lines);
    std::string line, all;
    while (std::getline(in, line)) {
      std::string out, err;
      if (!console_->Run(line, out, err)) {
        ADD_FAILURE() << line << ": " << err;
        return all;
      }
      if (!out.empty()) all += out + "\n";
    }
    return all;
  }
  std::string Get(const std::string& path) {
    std::string out, err;
    if (!console_->Run("get " + path, out, err)) ADD_FAILURE() << path << ": " << err;
    return out;
  }
  void Frames(int n) { for (int i = 0; i < n; ++i) world_->Frame(1.0f / 60.0f); }
  eng::Object& Obj(const std::string& name) {
    eng::Object* o = world_->FindAny(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  eng::CarController& Car(const std::string& name = "Car") { return *Obj(name).Get<eng::CarController>(); }
  void Drive(float throttle, float brake, float steer) {
    auto& s = eng::InputSlot(*world_, eng::InputSource::Console);
    s.throttle = throttle;
    s.brake = brake;
    s.steer = steer;
  }
  Recorder& Record(eng::Object& o) { return static_cast<Recorder&>(world_->AddComponent(o, RecorderType())); }

  eng::MemoryPrefs prefs;
  eng::DebugLog log;
  eng::SeededRandom random{1};
  eng::RecordingUrlOpener url;
  eng::FixedReachability reach{true};
  eng::FlagQuitter quit;
  eng::MapSettings settings;
  eng::SceneFiles scenes;

 private:
  std::unique_ptr<eng::World> world_;
  std::unique_ptr<eng::Console> console_;
  std::vector<std::unique_ptr<app::Part>> parts_;
  app::Options options_;
};

}  // namespace physics_test
