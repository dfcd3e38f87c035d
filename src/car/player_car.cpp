/*
 * Turns the saved garage choice into a concrete car. When a level's player car wakes, PlayerCar
 * finds a CarRange, reads the choice from the preferences, looks up its record and has Dress write
 * the figures into the prefab's body, colliders, wheels and controller. The same records feed the
 * stat bars: StatsOf derives the figures and Bars scales one against the others.
 */
#include "car/player_car.h"

#include <algorithm>
#include <cmath>

#include "level/referee.h"
#include "platform/engine/registry.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"
#include "progress/keys.h"

namespace car {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBodyShare = 0.5f;  // the lower box collider: this much of the height
constexpr float kCabinShare = 0.35f;
// The order matters: Dress takes even places as the left side and the first two as the front axle.
constexpr const char* kWheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

// Fields written by name: a component's own text fields through its registry entry.
class NoRefs final : public eng::RefResolver {
 public:
  explicit NoRefs(const eng::Registry& r) : r_(r) {}
  eng::Object* Resolve(std::string_view, std::string& err) override {
    err = "no references here";
    return nullptr;
  }
  const eng::Registry& registry() const override { return r_; }

 private:
  const eng::Registry& r_;
};

// Returns false if the type has no such field or its text does not parse; the parser's message is
// dropped.
bool SetText(eng::Component& c, const char* field, const std::string& v) {
  const eng::FieldInfo* f = c.type().FindField(field);
  if (!f || !f->parse) return false;
  NoRefs refs(c.world().registry());
  std::string err;
  return f->parse(&c, v, refs, err);
}

// Gear ratios from first gear up to the one that meets the rev limit at top speed.
std::vector<float> GearsFor(const eng::CarController& c, float topKmh, float wheelRadius) {
  // At least two gears, or the division by n - 1 below would be by zero.
  const size_t n = std::max<size_t>(c.gearRatios.size(), 2);
  const float first = c.gearRatios.empty() ? 3.2f : c.gearRatios.front();
  // Wheel turns per minute at top speed: 180 km/h is 50 m/s, which on a 0.34 m wheel gives about
  // 1404.
  const float wheelRpm = topKmh / 3.6f / (2 * kPi * wheelRadius) * 60.0f;
  // The cap at first gear keeps the ratios from rising in a slow car. With a 7000 rpm limit and a
  // final drive of 3.9, 1404 wheel rpm gives about 1.28.
  const float top = std::min(first, c.maxEngineRPM / (wheelRpm * c.finalDrive));
  std::vector<float> out(n);
  // Equal steps by factor, not by difference: five gears from 3.2 to 1.28 come out near 3.2, 2.54,
  // 2.02, 1.61 and 1.28.
  for (size_t i = 0; i < n; ++i)
    out[i] = first * std::pow(top / first, static_cast<float>(i) / static_cast<float>(n - 1));
  return out;
}

// A car drawn from its model gets the model's tyres and rims on its wheel
// objects, which the renderer fills only while they draw nothing themselves.
void DropShapeWheels(eng::Object& carObj) {
  for (const char* name : kWheelNames)
    if (eng::Object* w = carObj.FindChild(name))
      for (eng::Object* c : w->children())
        if (c->Get<eng::MeshRenderer>()) carObj.world().Destroy(*c);
}

}  // namespace

void CarRecord::Describe(eng::TypeBuilder<CarRecord>& t) {
  t.Field("name", &CarRecord::name)
      .Field("model", &CarRecord::model)
      .Field("length", &CarRecord::length)
      .Field("width", &CarRecord::width)
      .Field("height", &CarRecord::height)
      .Field("wheelbase", &CarRecord::wheelbase)
      .Field("track", &CarRecord::track)
      .Field("wheelRadius", &CarRecord::wheelRadius)
      .Field("wheelWidth", &CarRecord::wheelWidth)
      .Field("mass", &CarRecord::mass)
      .Field("topSpeedKmh", &CarRecord::topSpeedKmh)
      .Field("engineTorque", &CarRecord::engineTorque)
      .Field("brakeTorque", &CarRecord::brakeTorque)
      .Field("steerAngle", &CarRecord::steerAngle);
}

// Counts only children that hold a record, so their order is the car numbering, and reordering
// them changes which car a saved number means.
const CarRecord* CarRange::Record(int n) const {
  int k = 0;
  for (const eng::Object* o : object().children())
    if (const auto* r = o->Get<CarRecord>())
      if (++k == n) return r;
  return nullptr;
}

void CarRange::Describe(eng::TypeBuilder<CarRange>& t) { t.Field("paints", &CarRange::paints); }

const CarRange* FindRange(const eng::World& w) {
  for (auto& o : w.objects())
    if (!o->destroyed())
      if (const auto* r = o->Get<CarRange>()) return r;
  return nullptr;
}

CarStats StatsOf(const CarRecord& r) {
  // First gear and final drive are the prefab's, the same for every car.
  constexpr float kFirstGear = 3.2f, kFinalDrive = 3.9f;
  const float radius = std::max(r.wheelRadius, 0.1f), mass = std::max(r.mass, 1.0f);
  // Turning radius from the wheelbase and steering angle: 2.6 m at 38 degrees gives about 4.2 m.
  // The clamp keeps the sine well above zero.
  const float turn = r.wheelbase / std::sin(std::clamp(r.steerAngle, 5.0f, 60.0f) * kPi / 180.0f);
  return {.topSpeed = r.topSpeedKmh,
          .acceleration = r.engineTorque * kFirstGear * kFinalDrive / radius / mass,
          .steering = 1.0f / turn,
          .braking = 4.0f * r.brakeTorque / radius / mass};
}

int Bars(float v, const std::vector<float>& all) {
  if (all.empty()) return 3;
  auto [lo, hi] = std::minmax_element(all.begin(), all.end());
  // Equal figures leave no range to divide by, so each gets the middle bar count.
  if (*hi - *lo < 1e-6f) return 3;
  // The lowest figure gets 1 bar and the highest 5: for 175 in a range of 160 to 200, 1.5 rounds
  // to 2, giving 3 bars. A v outside the range of `all` would leave 1..5.
  return 1 + static_cast<int>(std::lround(4.0f * (v - *lo) / (*hi - *lo)));
}

Choice ChosenCar(eng::PrefStore& prefs) {
  Choice c;
  const int n = prefs.GetInt(progress::kPlayerCar);
  // Car 1 needs no ownership check, being the default that any failed test leaves in place.
  if (n >= 2 && n <= kCars && prefs.GetInt(progress::CarOwnedKey(n)) == 1) c.car = n;
  const int idx = c.car - 1;
  const int paint = prefs.GetInt(progress::ChosenColorKey(idx)) - 1;
  // Choices are stored one above their index, so a stored 3 means index 2 and a stored 0 fails the
  // range test. A finish is open when its key reads 0, the opposite sense to the owned key.
  if (paint >= 0 && paint < kCars && prefs.GetInt(progress::CarColorKey(idx, paint)) == 0) c.paint = paint;
  const int rim = prefs.GetInt(progress::ChosenRimKey(idx)) - 1;
  if (rim >= 0 && rim < kCars && prefs.GetInt(progress::CarRimKey(idx, rim)) == 0) c.rim = rim;
  return c;
}

bool SetRim(eng::MeshRenderer& mr, const std::string& rim) { return SetText(mr, "rim", rim); }

std::string ModelFile(const CarRecord& r) { return r.model; }
std::string RimFile(int rimIndex) { return "wheels/rim_" + std::to_string(rimIndex + 1) + ".glb"; }

bool SetModel(eng::MeshRenderer& mr, const std::string& model, const std::string& rim) {
  // The model goes first because its failure shows that this renderer draws no models; a rim that
  // fails to set does not count as failure.
  if (!SetText(mr, "model", model)) return false;
  SetText(mr, "rim", rim);
  return true;
}

void Dress(eng::Object& carObj, const CarRecord& r, const eng::Color* paint, int rimIndex) {
  const float h = r.height;
  if (auto* rb = carObj.Get<eng::RigidBody>()) {
    rb->mass = r.mass;
    rb->centerOfMass = {0, r.wheelRadius + 0.1f, 0.05f};
  }
  if (auto* box = carObj.Get<eng::BoxCollider>()) {
    // The lower body from just above the wheels' centres up to half the height.
    const float bottom = r.wheelRadius * 0.9f;
    // Keeps the box at least 0.3 m high in a very low car. At height 1.4 and wheel radius 0.34 it
    // runs from 0.306 to 0.95.
    const float top = std::max(h * kBodyShare + 0.25f, bottom + 0.3f);
    box->size = {r.width, top - bottom, r.length};
    box->center = {0, (top + bottom) / 2, 0};
    box->MarkDirty();
  }
  if (auto* cabin = carObj.FindChild("Cabin"))
    if (auto* box = cabin->Get<eng::BoxCollider>()) {
      const float cabinH = h * kCabinShare;
      box->size = {r.width * 0.88f, cabinH, r.length * 0.5f};
      // Puts the cabin's top level with the car's height: at 1.4 a box centred here spans 0.91 to
      // 1.4.
      cabin->SetLocalPosition({0, h - cabinH / 2, -0.04f * r.length});
      box->MarkDirty();
    }
  for (int i = 0; i < 4; ++i) {
    eng::Object* w = carObj.FindChild(kWheelNames[i]);
    if (!w) continue;
    const float x = (i % 2 == 0 ? -0.5f : 0.5f) * r.track;
    const float z = (i < 2 ? 0.5f : -0.5f) * r.wheelbase;
    w->SetLocalPosition({x, r.wheelRadius, z});
    if (auto* tyre = w->FindChild("Tyre"))
      if (auto* mr = tyre->Get<eng::MeshRenderer>()) mr->size = {2 * r.wheelRadius, r.wheelWidth, 2 * r.wheelRadius};
  }
  if (auto* c = carObj.Get<eng::CarController>()) {
    c->wheelRadius = r.wheelRadius;
    c->wheelBase = r.wheelbase;
    c->track = r.track;
    c->maxEngineTorque = r.engineTorque;
    c->maxBrakeTorque = r.brakeTorque;
    c->maxSteerAngle = r.steerAngle;
    // The gear count and first ratio are read from the controller and kept, so dressing the car
    // again starts from the same first gear.
    c->gearRatios = GearsFor(*c, r.topSpeedKmh, r.wheelRadius);
  }
  if (auto* body = carObj.FindChild("Body"))
    if (auto* mr = body->Get<eng::MeshRenderer>()) {
      mr->size = {r.width, h, r.length};
      if (paint) mr->color = *paint;
      // The body's box stands on the ground; a model draws on the floor of that box.
      body->SetLocalPosition({0, h / 2, 0});
      // The plain wheel shapes go only once the model is accepted, or the car would be left
      // without wheels.
      if (SetModel(*mr, ModelFile(r), RimFile(rimIndex))) DropShapeWheels(carObj);
    }
}

void PlayerCar::Awake() {
  // Only a level's car: scenes built for other uses keep the prefab's car.
  if (!object().CompareTag("Player") || !level::Referee::current) return;
  // The car's own range comes first, then one from anywhere in the scene. With neither, or with no
  // matching record, the prefab's car stays as it is.
  const CarRange* range = object().FindChild("Range") ? object().FindChild("Range")->Get<CarRange>() : nullptr;
  if (!range) range = FindRange(world());
  if (!range) return;
  const Choice choice = ChosenCar(prefs());
  const CarRecord* r = range->Record(choice.car);
  if (!r) return;
  // A colour index beyond the palette gives null, and Dress then leaves the body's colour alone.
  const eng::Color* paint = static_cast<size_t>(choice.paint) < range->paints.size()
                                ? &range->paints[static_cast<size_t>(choice.paint)]
                                : nullptr;
  Dress(object(), *r, paint, choice.rim);
  car = choice.car;
  body = object().FindChild("Body");
}

void PlayerCar::Describe(eng::TypeBuilder<PlayerCar>& t) {
  t.Field("car", &PlayerCar::car).Field("body", &PlayerCar::body);
}

}  // namespace car

void RegisterPlayerCar(eng::Registry& r) {
  r.Register<car::CarRecord>("CarRecord");
  r.Register<car::CarRange>("CarRange");
  r.Register<car::PlayerCar>("PlayerCar");
}
