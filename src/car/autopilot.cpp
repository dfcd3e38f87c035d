#include "car/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <unordered_map>

#include "car/mechanics_parking.h"
#include "level/referee.h"
#include "platform/engine/components.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"

namespace car {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kCircleOffsets[] = {-1.6f, -0.55f, 0.55f, 1.6f};  // along a 4.3 m car
constexpr float kCircleRadius = 1.06f;
constexpr float kMargin = 0.18f;
constexpr float kStep = 1.0f;  // metres per search arc
constexpr int kHeadings = 72;  // 5 degree bins
constexpr float kXYBin = 0.5f;
constexpr int kMaxExpansions = 60000;
constexpr int kThoroughExpansions = 200000;  // a fresh plan that found nothing looks further
constexpr float kCreepBeyond = 1.5f;         // metres past a spot's planned end before planning again
// From this many metres before a spot's planned end the car follows the bay's
// middle line, aiming this far ahead on it.
constexpr float kBayLineFrom = 6.0f;
constexpr float kTightTurnSpeed = 1.8f;  // m/s
constexpr float kBayLook = 1.6f;
constexpr float kStanleyGain = 2.0f;  // steer per metre off the line, at walking pace
// A staged way in stands the car square this many metres out, then drives
// straight; its way there keeps this much more room around the obstacles
// (where there is none, the car drives in as it always did).
constexpr std::pair<float, float> kStraights[] = {{4.0f, 6.5f}, {2.5f, 4.5f}};
constexpr float kRoomyMargin = 0.4f;
constexpr float kOntoDeck = 1.2f;      // m/s onto a deck that carries the car
constexpr float kOntoDeckFrom = 8.0f;  // metres from its bay

float WrapAngle(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}

float YawOf(const eng::Object& o) {
  eng::Vec3 f = o.forward();
  return std::atan2(f.x, f.z);
}

// The car's footprint as circles along its axis, scaled to its length.
bool Collides(const OccupancyGrid& g, const CarShape& s, const Pose& p) {
  float sx = std::sin(p.yaw), cz = std::cos(p.yaw);
  for (float off : kCircleOffsets) {
    float d = off * (s.halfLength / 2.15f);
    if (g.Blocked(p.x + sx * d, p.z + cz * d)) return true;
  }
  return false;
}

bool AtGoal(const PlanGoal& g, const Pose& p) {
  float dx = p.x - g.x, dz = p.z - g.z;
  if (g.straightMax > 0) {
    const float along = -(dx * std::sin(g.yaw) + dz * std::cos(g.yaw));
    if (along < g.straightMin || along > g.straightMax) return false;
  } else if (dx * dx + dz * dz > g.tolerance * g.tolerance) {
    return false;
  }
  if (g.anyHeading) return true;
  // In a bay: square to its axis and near its middle line, or the neighbours get hit.
  float side = std::fabs(dx * std::cos(g.yaw) - dz * std::sin(g.yaw));
  if (side > g.lateral) return false;
  float d = std::fabs(WrapAngle(p.yaw - g.yaw));
  return d < g.headingTolerance || d > kPi - g.headingTolerance;
}

// Cost to go from every cell to the goal, around obstacles (8-connected).
std::vector<float> DistanceField(const OccupancyGrid& g, float goalX, float goalZ) {
  int w = g.width(), h = g.height();
  std::vector<float> dist(size_t(w) * size_t(h), 1e9f);
  auto idx = [w](int i, int j) { return size_t(j) * size_t(w) + size_t(i); };
  int gi = std::clamp(int((goalX - g.minX()) / g.cell()), 0, w - 1);
  int gj = std::clamp(int((goalZ - g.minZ()) / g.cell()), 0, h - 1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
  dist[idx(gi, gj)] = 0;
  q.push({0, gj * w + gi});
  const int di[] = {1, -1, 0, 0, 1, 1, -1, -1}, dj[] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!q.empty()) {
    auto [d, k] = q.top();
    q.pop();
    int i = k % w, j = k / w;
    if (d > dist[idx(i, j)]) continue;
    for (int n = 0; n < 8; ++n) {
      int a = i + di[n], b = j + dj[n];
      if (a < 0 || b < 0 || a >= w || b >= h) continue;
      // Blocked cells are dear rather than walls, so a start or goal inside
      // the inflated margin still has a way out.
      float step = (n < 4 ? 1.0f : 1.4142f) * g.cell() * (g.BlockedCell(a, b) ? 6.0f : 1.0f);
      float nd = d + step;
      if (nd < dist[idx(a, b)]) {
        dist[idx(a, b)] = nd;
        q.push({nd, b * w + a});
      }
    }
  }
  return dist;
}

}  // namespace

void OccupancyGrid::Reset(float minX, float minZ, float maxX, float maxZ, float cell) {
  x0_ = minX;
  z0_ = minZ;
  cell_ = cell;
  w_ = std::max(1, int(std::ceil((maxX - minX) / cell)));
  h_ = std::max(1, int(std::ceil((maxZ - minZ) / cell)));
  cells_.assign(size_t(w_) * size_t(h_), 0);
}

void OccupancyGrid::AddBox(float cx, float cz, float hx, float hz, float yaw, float inflate) {
  float c = std::cos(yaw), s = std::sin(yaw);
  float ex = std::fabs(c) * hx + std::fabs(s) * hz + inflate;
  float ez = std::fabs(s) * hx + std::fabs(c) * hz + inflate;
  int i0 = std::max(0, int((cx - ex - x0_) / cell_)), i1 = std::min(w_ - 1, int((cx + ex - x0_) / cell_));
  int j0 = std::max(0, int((cz - ez - z0_) / cell_)), j1 = std::min(h_ - 1, int((cz + ez - z0_) / cell_));
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      float px = x0_ + (float(i) + 0.5f) * cell_ - cx, pz = z0_ + (float(j) + 0.5f) * cell_ - cz;
      // Into the box's frame: its local +X is (cos, -sin), local +Z (sin, cos).
      float lx = px * c - pz * s, lz = px * s + pz * c;
      float dx = std::max(0.0f, std::fabs(lx) - hx), dz = std::max(0.0f, std::fabs(lz) - hz);
      if (dx * dx + dz * dz <= inflate * inflate) cells_[size_t(j) * size_t(w_) + size_t(i)] = 1;
    }
}

bool OccupancyGrid::Blocked(float x, float z) const {
  int i = int(std::floor((x - x0_) / cell_)), j = int(std::floor((z - z0_) / cell_));
  return BlockedCell(i, j);
}

namespace {

std::vector<PathPoint> Search(const OccupancyGrid& grid, const CarShape& shape, Pose start, const PlanGoal& goal,
                              float graze, int budget, const OccupancyGrid* avoid) {
  struct Node {
    Pose pose;
    float g;
    int parent;
    int dir;
    float steer;
    float travelled;
  };
  std::vector<Node> nodes;
  const float inX = std::sin(goal.yaw), inZ = std::cos(goal.yaw);
  const float stageAt = (goal.straightMin + goal.straightMax) / 2;
  std::vector<float> field = DistanceField(grid, goal.x - inX * stageAt, goal.z - inZ * stageAt);
  // The straight on from a staged pose: along the middle line, facing the way
  // the car stands, clear of the margin once the start's graze is spent.
  auto straightOn = [&](const Node& n, std::vector<PathPoint>* out) {
    const float along = -((n.pose.x - goal.x) * inX + (n.pose.z - goal.z) * inZ);
    const bool facingIn = std::sin(n.pose.yaw) * inX + std::cos(n.pose.yaw) * inZ > 0;
    const float yaw = facingIn ? goal.yaw : WrapAngle(goal.yaw + kPi);
    const int steps = std::max(1, int(std::ceil(along / 0.25f)));
    for (int s = 1; s <= steps; ++s) {
      const float left = along * (1.0f - float(s) / float(steps));
      Pose p{goal.x - inX * left, goal.z - inZ * left, yaw};
      if (!out) {
        if (n.travelled + (along - left) > graze && Collides(grid, shape, p)) return false;
      } else if (s % 4 == 0 || s == steps) {
        out->push_back({p, facingIn ? 1 : -1});
      }
    }
    return true;
  };
  auto h = [&](const Pose& p) {
    int i = int((p.x - grid.minX()) / grid.cell()), j = int((p.z - grid.minZ()) / grid.cell());
    if (i < 0 || j < 0 || i >= grid.width() || j >= grid.height()) return 1e6f;
    return field[size_t(j) * size_t(grid.width()) + size_t(i)];
  };
  auto key = [&](const Pose& p) {
    int64_t i = int64_t(std::floor((p.x - grid.minX()) / kXYBin));
    int64_t j = int64_t(std::floor((p.z - grid.minZ()) / kXYBin));
    int64_t k = int64_t(std::floor((WrapAngle(p.yaw) + kPi) / (2 * kPi) * kHeadings)) % kHeadings;
    return (i * 100003 + j) * 97 + k;
  };
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  std::unordered_map<int64_t, float> best;
  nodes.push_back({start, 0, -1, 1, 0, 0});
  open.push({h(start) * 1.2f, 0});
  const float steers[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
  int found = -1;
  int expansions = 0;
  while (!open.empty() && expansions < budget) {
    int ni = open.top().second;
    open.pop();
    Node n = nodes[size_t(ni)];
    if (AtGoal(goal, n.pose) && (goal.straightMax <= 0 || straightOn(n, nullptr))) {
      found = ni;
      break;
    }
    int64_t k = key(n.pose);
    auto it = best.find(k);
    if (it != best.end() && it->second < n.g - 1e-3f) continue;
    ++expansions;
    for (int dir : {1, -1}) {
      for (float st : steers) {
        float delta = st * shape.maxSteerRad;
        Pose p = n.pose;
        bool hit = false;
        const int sub = 5;
        float ds = kStep / sub;
        for (int s = 0; s < sub && !hit; ++s) {
          p.yaw = WrapAngle(p.yaw + float(dir) * ds * std::tan(delta) / shape.wheelBase);
          p.x += float(dir) * ds * std::sin(p.yaw);
          p.z += float(dir) * ds * std::cos(p.yaw);
          // Leaving a tight start is allowed: its first metres may graze the margin.
          if (n.travelled + ds * float(s + 1) > graze &&
              (Collides(grid, shape, p) || (avoid && Collides(*avoid, shape, p))))
            hit = true;
        }
        if (hit) continue;
        float cost = kStep * (dir < 0 ? 1.8f : 1.0f) + 0.05f * std::fabs(st) + 0.2f * std::fabs(st - n.steer);
        if (n.parent >= 0 && dir != n.dir)
          cost += goal.straightMax > 0 ? 6.0f : 3.0f;  // a staged way in turns in fewer moves
        if (n.parent < 0 && dir < 0) cost += 1.0f;
        float g = n.g + cost;
        int64_t nk = key(p);
        auto bi = best.find(nk);
        if (bi != best.end() && bi->second <= g) continue;
        best[nk] = g;
        nodes.push_back({p, g, ni, dir, st, n.travelled + kStep});
        open.push({g + 1.2f * h(p), int(nodes.size()) - 1});
      }
    }
  }
  std::vector<PathPoint> path;
  if (found < 0) return path;
  for (int i = found; i >= 0; i = nodes[size_t(i)].parent)
    path.push_back({nodes[size_t(i)].pose, nodes[size_t(i)].dir});
  std::reverse(path.begin(), path.end());
  if (goal.straightMax > 0) straightOn(nodes[size_t(found)], &path);
  // A node's dir is how it was reached; the start point takes its successor's.
  if (path.size() > 1) path[0].dir = path[1].dir;
  return path;
}

}  // namespace

std::vector<PathPoint> PlanPath(const OccupancyGrid& grid, const CarShape& shape, Pose start, const PlanGoal& goal,
                                bool thorough, const OccupancyGrid* avoid) {
  std::vector<PathPoint> path = Search(grid, shape, start, goal, 1.5f, kMaxExpansions, avoid);
  if (!path.empty() || !thorough) return path;
  // Look further, and from a start deep in the margin (a car stopped crooked
  // in a bay's mouth) let the way out graze it for longer.
  return Search(grid, shape, start, goal, Collides(grid, shape, start) ? 3.0f : 1.5f, kThoroughExpansions, avoid);
}

// ---- driving ----------------------------------------------------------------

namespace {

eng::Object* ActiveCar(eng::World& w, eng::CarController*& car) {
  for (eng::Object* o : w.FindAllWithTag("Player")) {
    if (auto* c = o->Get<eng::CarController>(); c && c->isActiveAndEnabled()) {
      car = c;
      return o;
    }
  }
  car = nullptr;
  return nullptr;
}

}  // namespace

bool Autopilot::LevelEnded(eng::World& w, bool& failed) const {
  const level::Referee* r = level::Referee::current.get();
  if (!r || &r->world() != &w || !r->object().activeInHierarchy() || r->Armed()) return false;
  failed = r->FailShown();
  return true;
}

void Autopilot::Engage(eng::World& w) {
  (void)w;
  state_ = State::Driving;
  why_.clear();
  path_.clear();
  progress_ = 0;
  replans_ = 0;
  stuckFor_ = waitFor_ = 0;
  reachedVias_.clear();
  target_ = eng::ObjRef();
}

void Autopilot::Disengage(eng::World& w) {
  state_ = State::Idle;
  eng::InputSlot(w, eng::InputSource::Autopilot) = eng::ControlState{};
}

void Autopilot::OnSceneUnloaded(eng::World& w) {
  if (state_ == State::Driving) {
    state_ = State::Failed;
    why_ = "the scene changed";
  }
  eng::InputSlot(w, eng::InputSource::Autopilot) = eng::ControlState{};
}

void Autopilot::SetDirection(eng::World& w, eng::CarController& car, int dir) {
  if (const eng::TypeInfo* t = w.registry().Find<eng::GearSelector>())
    if (auto* sel = static_cast<eng::GearSelector*>(w.LiveInstance(*t)); sel && sel->isActiveAndEnabled()) {
      float want = dir < 0 ? 1.0f : 0.0f;
      if (sel->value != want) {
        sel->SetValue(want);  // as a player moves it: clicks, beeps, the reverse flag
        return;
      }
    }
  car.semiAutomaticGear = true;
  if (dir < 0 && car.gear >= 0) car.ChangeGear(-1);
  if (dir > 0 && car.gear < 0) car.ChangeGear(0);
}

bool Autopilot::Plan(eng::World& w, eng::Object& carObj, eng::CarController& car, bool thorough, bool relook) {
  // Choose the target: route hints first, then an intermediate point, then the spot.
  eng::Object* target = nullptr;
  targetIsVia_ = targetIsIntermediate_ = false;
  for (int n = 1; n < 50 && !target; ++n) {
    std::string name = "Via" + std::to_string(n);
    if (std::find(reachedVias_.begin(), reachedVias_.end(), name) != reachedVias_.end()) continue;
    if (eng::Object* v = w.Find(name)) {
      target = v;
      targetIsVia_ = true;
    }
  }
  eng::Vec3 cp = carObj.position();
  auto nearest = [&](auto&& accept) {
    eng::Object* best = nullptr;
    float bd = 1e18f;
    for (auto& sp : w.objects()) {
      eng::Object* o = sp.get();
      if (!o->activeInHierarchy() || o->destroyed() || !accept(*o)) continue;
      eng::Vec3 d = o->position() - cp;
      float dd = d.x * d.x + d.z * d.z;
      if (dd < bd) {
        bd = dd;
        best = o;
      }
    }
    return best;
  };
  if (!target) {
    target = nearest([](eng::Object& o) { return o.Get<IntermediatePoint>() != nullptr; });
    targetIsIntermediate_ = target != nullptr;
  }
  // A spot is a trigger, or a solid bay (with its marking) that parks the car on contact.
  if (!target)
    target = nearest([](eng::Object& o) {
      if (!(o.CompareTag("Finish") || o.CompareTag("aifinish"))) return false;
      auto* c = o.Get<eng::Collider>();
      return c && c->isActiveAndEnabled() && (c->isTrigger || o.Get<eng::GroundMarking>());
    });
  if (!target) {
    why_ = "no parking spot in the level";
    return false;
  }
  // A spot that a lift or a ramp carries the car into is reached by stopping
  // in the bay painted on its deck: that bay and its freeze point are the aim.
  if (!targetIsVia_ && !targetIsIntermediate_ && !target->Get<eng::GroundMarking>())
    if (const eng::GroundMarking* deckBay = BayOf(w, *target)) target = &deckBay->object();
  const bool sameTarget = target_.get() == target;
  target_ = target;
  // Aim at the middle of the trigger volume, not the object's origin: a stop
  // line may sit at the front of its bay.
  eng::Vec3 aimAt = target->position();
  auto* aimCol = target->Get<eng::Collider>();
  if (aimCol) aimAt = target->TransformPoint(aimCol->center);
  // A bay's trigger sits at its far end and the car parks once its leading end
  // reaches it: stand the car in the bay so that its end overlaps the trigger.
  auto* aimBox = dynamic_cast<eng::BoxCollider*>(aimCol);
  auto* aimMark = target->Get<eng::GroundMarking>();
  float carHalfLength = 2.15f;
  if (auto* carBox = carObj.Get<eng::BoxCollider>()) carHalfLength = carBox->size.z * 0.5f;
  float inward = 0;  // which end of the bay's axis the trigger is at, when it is at one
  if (aimBox && aimMark && !targetIsVia_) {
    constexpr float kOverlap = 0.3f;  // the last bit is crept (see Follow)
    bool alongX = aimMark->width > aimMark->depth;
    float c = alongX ? aimBox->center.x : aimBox->center.z, half = (alongX ? aimBox->size.x : aimBox->size.z) * 0.5f;
    // The end of the trigger nearer the bay's middle is the one the car meets;
    // a trigger over the middle itself is aimed at as it is.
    if (std::fabs(c) > half) {
      float nearFace = c > 0 ? c - half : c + half;
      float at = c > 0 ? nearFace - carHalfLength + kOverlap : nearFace + carHalfLength - kOverlap;
      inward = c > 0 ? 1.0f : -1.0f;
      eng::Vec3 local = alongX ? eng::Vec3{at, aimBox->center.y, 0} : eng::Vec3{0, aimBox->center.y, at};
      aimAt = target->TransformPoint(local);
    }
  }

  // The grid: every solid collider that stands higher than a kerb, and fail zones.
  auto* body = carObj.Get<eng::RigidBody>();
  float baseY = cp.y;
  eng::Vec3 tp = aimAt;
  float minX = std::min(cp.x, tp.x) - 30, maxX = std::max(cp.x, tp.x) + 30;
  float minZ = std::min(cp.z, tp.z) - 30, maxZ = std::max(cp.z, tp.z) + 30;
  OccupancyGrid grid, roomy;  // roomy: the solid obstacles grown more, for a way that keeps clear of them
  grid.Reset(minX, minZ, maxX, maxZ, 0.25f);
  roomy.Reset(minX, minZ, maxX, maxZ, 0.25f);
  uint64_t layout = 1469598103934665603ull;
  for (auto& sp : w.objects()) {
    eng::Object* o = sp.get();
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    for (auto& comp : o->components()) {
      auto* col = dynamic_cast<eng::Collider*>(comp.get());
      if (!col || !col->isActiveAndEnabled()) continue;
      if (body && o->GetInParent<eng::RigidBody>() == body) continue;  // the car itself
      if (o == target) continue;                                       // a solid spot is there to be touched
      bool failZone = col->isTrigger && o->CompareTag("fail");
      if (col->isTrigger && !failZone) continue;
      eng::Vec3 half{0.5f, 0.5f, 0.5f};
      if (auto* b = dynamic_cast<eng::BoxCollider*>(col)) half = b->size * 0.5f;
      else if (auto* s = dynamic_cast<eng::SphereCollider*>(col)) half = {s->radius, s->radius, s->radius};
      else if (auto* c = dynamic_cast<eng::CylinderCollider*>(col)) half = {c->radius, c->height * 0.5f, c->radius};
      else if (auto* k = dynamic_cast<eng::CapsuleCollider*>(col)) half = {k->radius, k->height * 0.5f, k->radius};
      eng::Vec3 centre = o->TransformPoint(col->center);
      float top = centre.y + half.y, bottom = centre.y - half.y;
      if (!failZone && (top < baseY + 0.35f || bottom > baseY + 2.2f)) continue;  // drive over or under
      grid.AddBox(centre.x, centre.z, half.x, half.z, YawOf(*o), failZone ? 0.9f : kCircleRadius + kMargin);
      roomy.AddBox(centre.x, centre.z, half.x, half.z, YawOf(*o), failZone ? 0.9f : kCircleRadius + kRoomyMargin);
      for (float f : {centre.x, centre.z, YawOf(*o)})  // where each obstacle stands, to the centimetre
        layout = layout * 1099511628211ull ^ uint64_t(int64_t(std::lround(f * 100)));
    }
  }
  const bool stillLayout = layout == layout_;
  layout_ = layout;
  PlanGoal goal;
  goal.x = tp.x;
  goal.z = tp.z;
  bayLine_ = false;
  if (targetIsVia_) {
    goal.tolerance = 2.0f;
  } else if (auto* mark = target->Get<eng::GroundMarking>(); mark && !targetIsIntermediate_) {
    goal.anyHeading = false;
    goal.yaw = YawOf(*target) + (mark->width > mark->depth ? kPi / 2 : 0.0f);
    goal.tolerance = 0.7f;
    goal.lateral = 0.4f;
    goal.headingTolerance = 0.18f;
    bayLine_ = true;
    bayX_ = tp.x;
    bayZ_ = tp.z;
    bayYaw_ = goal.yaw;
  } else {
    goal.tolerance = 0.6f;
  }
  CarShape shape;
  shape.halfLength = carHalfLength;
  shape.wheelBase = car.wheelBase;
  shape.maxSteerRad = car.maxSteerAngle * 0.8f * kPi / 180.0f;
  Pose start{cp.x, cp.z, YawOf(carObj)};
  // A re-look keeps the way the car is on while it is still clear: a fresh
  // plan from a car a little off it swings it onto another, and a car that
  // keeps changing its mind arrives crooked.
  // A re-look keeps the way into a bay the car is on while it is clear and
  // nothing has moved (a hurdle swinging toward it): a fresh plan from a car
  // a little off it swings it onto another, and a car that keeps changing its
  // mind arrives crooked.
  if (relook && sameTarget && stillLayout && staged_ && !path_.empty()) {
    // Only a car already in the margin may graze it as it leaves.
    const float graze = Collides(grid, shape, start) ? 1.5f : 0.0f;
    bool clear = true;
    for (size_t k = progress_; k + 1 < path_.size() && clear; ++k)
      for (float t : {0.0f, 0.5f}) {
        const Pose& a = path_[k].pose;
        const Pose& b = path_[k + 1].pose;
        Pose p{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, t == 0 ? a.yaw : b.yaw};
        if (std::hypot(p.x - cp.x, p.z - cp.z) > graze && Collides(grid, shape, p)) clear = false;
      }
    if (clear) return true;
  }
  // Into a bay, first a way that stands the car square on its middle line a
  // few metres out and drives straight in from there: a car turning as it
  // arrives parks crooked. Then one that ends square and near that line; the
  // looser goal when there is none.
  const bool wasStaged = staged_;
  path_.clear();
  staged_ = false;
  // A long straight settles the car best; a shorter one where there is no
  // room. Its way to the straight keeps off the spot's trigger, which a car
  // brushing by would park crooked on.
  OccupancyGrid spot;
  if (bayLine_ && inward != 0) {
    spot.Reset(minX, minZ, maxX, maxZ, 0.25f);
    const eng::Vec3 at = target->TransformPoint(aimBox->center);
    spot.AddBox(at.x, at.z, aimBox->size.x * 0.5f, aimBox->size.z * 0.5f, YawOf(*target), kCircleRadius + kRoomyMargin);
  }
  for (const auto& [from, to] : kStraights) {
    if (!bayLine_ || inward == 0 || staged_ || (relook && !wasStaged)) break;
    PlanGoal staged = goal;
    staged.yaw = WrapAngle(goal.yaw + (inward > 0 ? 0.0f : kPi));
    staged.lateral = 0.15f;
    staged.headingTolerance = 0.06f;
    staged.straightMin = from;
    staged.straightMax = to;
    path_ = PlanPath(roomy, shape, start, staged, false, &spot);
    staged_ = !path_.empty();
    if (staged_) {
      // The straight's points are the ones on the middle line, after the staged pose.
      straightFrom_ = path_.size() - 1;
      while (straightFrom_ > 0 && (std::fabs((path_[straightFrom_ - 1].pose.x - tp.x) * std::cos(goal.yaw) -
                                             (path_[straightFrom_ - 1].pose.z - tp.z) * std::sin(goal.yaw)) < 1e-3f))
        --straightFrom_;
    }
  }
  if (relook && wasStaged && !staged_) return false;
  if (bayLine_ && !staged_) {
    PlanGoal square = goal;
    square.lateral = 0.2f;
    square.headingTolerance = 0.07f;
    path_ = PlanPath(grid, shape, start, square, false);
  }
  if (path_.empty()) path_ = PlanPath(grid, shape, start, goal, thorough);
  progress_ = 0;
  if (std::getenv("PARKING_BOT_DEBUG"))
    std::fprintf(stderr, "bot: plan from %.1f %.1f %.0f to '%s' %.1f %.1f: %zu points\n", double(start.x),
                 double(start.z), double(start.yaw * 57.3f), target->name().c_str(), double(goal.x), double(goal.z),
                 path_.size());
  if (path_.empty()) {
    why_ = "no path to '" + target->name() + "'";
    return false;
  }
  return true;
}

void Autopilot::BeforeFrame(eng::World& w) {
  if (state_ != State::Driving) return;
  eng::ControlState& out = eng::InputSlot(w, eng::InputSource::Autopilot);
  bool failed = false;
  if (LevelEnded(w, failed)) {
    out = eng::ControlState{};
    out.brake = 1;
    state_ = failed ? State::Failed : State::Parked;
    if (failed) why_ = "the level failed";
    return;
  }
  eng::CarController* car = nullptr;
  eng::Object* carObj = ActiveCar(w, car);
  if (std::getenv("PARKING_BOT_DEBUG") && w.time().frameCount % 60 == 0)
    std::fprintf(stderr, "bot: t=%.1f car=%s path=%zu gear=%d v=%.2f z=%.2f thr=%.2f br=%.2f\n", w.time().time,
                 carObj ? carObj->name().c_str() : "none", path_.size(), car ? car->gear : 99,
                 car ? double(car->speedKmh) / 3.6 : 0.0, carObj ? double(carObj->position().z) : 0.0,
                 double(eng::InputSlot(w, eng::InputSource::Autopilot).throttle),
                 double(eng::InputSlot(w, eng::InputSource::Autopilot).brake));
  auto* body = carObj ? carObj->Get<eng::RigidBody>() : nullptr;
  // Not shown yet (intro), or held by a parking point, lift or platform: wait.
  if (!carObj || !body || body->kinematic || body->constraints != 0) {
    out = eng::ControlState{};
    out.brake = carObj ? 1.0f : 0.0f;
    path_.clear();
    return;
  }
  // Braking at a standstill must never engage reverse: the selector picks the direction.
  car->semiAutomaticGear = true;
  // A reached intermediate point goes away when it is done; plan anew then.
  if (!path_.empty() && !target_) path_.clear();
  if (path_.empty()) {
    if (waitFor_ > 0) {
      waitFor_ -= w.time().deltaTime;
      out = eng::ControlState{};
      out.brake = 1;
      return;
    }
    if (replans_ > 40) {
      state_ = State::Failed;
      if (why_.empty()) why_ = "gave up after 40 tries";
      out = eng::ControlState{};
      return;
    }
    if (!Plan(w, *carObj, *car, true)) {
      ++replans_;
      waitFor_ = 0.5f;  // the spot may not be shown yet
      out = eng::ControlState{};
      out.brake = 1;
      return;
    }
    stuckFor_ = 0;
    sincePlan_ = 0;
  }
  // Barriers lift and hurdles move: look again now and then, but never in
  // the middle of a reversing manoeuvre.
  sincePlan_ += w.time().deltaTime;
  const bool onStraight = staged_ && progress_ >= straightFrom_;
  if (sincePlan_ > 1.0f && path_[progress_].dir > 0 && std::fabs(car->speedKmh) > 1.0f && !onStraight) {
    // A fresh look from a moving car may find nothing (half into a tight bay,
    // grazing the margin): then the plan it is on still holds.
    std::vector<PathPoint> kept = path_;
    size_t keptProgress = progress_;
    eng::ObjRef keptTarget = target_;
    bool via = targetIsVia_, intermediate = targetIsIntermediate_, staged = staged_;
    size_t straightFrom = straightFrom_;
    sincePlan_ = 0;
    if (!Plan(w, *carObj, *car, false, true)) {
      path_ = std::move(kept);
      progress_ = keptProgress;
      target_ = keptTarget;
      targetIsVia_ = via;
      targetIsIntermediate_ = intermediate;
      staged_ = staged;
      straightFrom_ = straightFrom;
      why_.clear();
    }
  }
  Follow(w, *carObj, *car);
}

void Autopilot::Follow(eng::World& w, eng::Object& carObj, eng::CarController& car) {
  eng::ControlState& out = eng::InputSlot(w, eng::InputSource::Autopilot);
  out = eng::ControlState{};
  eng::Vec3 cp = carObj.position();
  float yaw = YawOf(carObj);
  // Closest point ahead on the path.
  size_t best = progress_;
  float bd = 1e18f;
  for (size_t i = progress_; i < path_.size() && i < progress_ + 12; ++i) {
    float dx = path_[i].pose.x - cp.x, dz = path_[i].pose.z - cp.z;
    float d = dx * dx + dz * dz;
    if (d < bd) {
      bd = d;
      best = i;
    }
    if (path_[i].dir != path_[progress_].dir) break;
  }
  progress_ = best;
  if (bd > 2.5f * 2.5f) {  // strayed: plan again from here
    ++replans_;
    path_.clear();
    return;
  }
  int dir = path_[progress_].dir;
  size_t end = progress_;
  while (end + 1 < path_.size() && path_[end + 1].dir == dir) ++end;
  bool last = end + 1 >= path_.size();
  float rem = std::hypot(path_[end].pose.x - cp.x, path_[end].pose.z - cp.z);
  float v = car.speedKmh / 3.6f;  // forward positive

  // The end of the way into a spot: creep on along the last heading until the
  // trigger is touched, rather than stop a hand's width short of it.
  bool creep = last && !targetIsVia_;
  float past = 0;
  if (creep && rem < kCreepBeyond + 0.5f) {
    float hx = std::sin(path_[end].pose.yaw) * float(dir), hz = std::cos(path_[end].pose.yaw) * float(dir);
    past = (cp.x - path_[end].pose.x) * hx + (cp.z - path_[end].pose.z) * hz;
    if (past > kCreepBeyond) {  // went by without touching it: look again
      ++replans_;
      path_.clear();
      return;
    }
  }
  // Arrived at a cusp or the end.
  if (!creep && (rem < 0.45f || (progress_ == end && rem < 1.0f))) {
    out.brake = 1;
    if (std::fabs(v) > 0.15f) return;
    if (last) {
      if (targetIsVia_ && target_) reachedVias_.push_back(target_->name());
      path_.clear();
      waitFor_ = targetIsVia_ ? 0.0f : 1.0f;  // give the spot's trigger a moment
      return;
    }
    progress_ = end + 1;
    return;
  }
  // The right gear for this stretch, changed at a standstill.
  bool inGear = dir < 0 ? car.gear < 0 : car.gear >= 0;
  if (!inGear || car.changingGear) {
    out.brake = 1;
    if (std::fabs(v) < 0.3f && !car.changingGear) SetDirection(w, car, dir);
    return;
  }
  float delta = 0;  // the wheels' angle wanted, radians
  // Stanley steering on a straight way into a bay; pure pursuit elsewhere.
  if (staged_) {
    // Stanley steering of a point one wheelbase ahead of the rear axle the way
    // the car goes: the front axle driving on, a point behind the car backing
    // up. That point's path turns ahead of the car's own heading on the plan's
    // arcs, so its tangent steers them as planned, with no corner cut.
    const float wb = car.wheelBase, lead = float(dir) * wb - 0.5f * wb;
    auto leadOf = [lead](const Pose& p) {
      return eng::Vec3{p.x + std::sin(p.yaw) * lead, 0, p.z + std::cos(p.yaw) * lead};
    };
    const eng::Vec3 ref = leadOf({cp.x, cp.z, yaw});
    eng::Vec3 onLine, tangent;
    if (creep && bayLine_ && !staged_ && rem < kBayLineFrom) {
      // The last metres into a bay follow its middle line, not the plan's last
      // heading: the car comes to rest square and centred.
      const float ax = std::sin(bayYaw_), az = std::cos(bayYaw_);
      const float heading = std::sin(yaw) * float(dir) * ax + std::cos(yaw) * float(dir) * az;
      const float way = heading >= 0 ? 1.0f : -1.0f;  // along the line the way the car travels
      const float s = (ref.x - bayX_) * ax + (ref.z - bayZ_) * az;
      onLine = {bayX_ + ax * s, 0, bayZ_ + az * s};
      tangent = {ax * way, 0, az * way};
    } else {
      // This stretch's lead points, and on past its end along its last heading.
      std::vector<eng::Vec3> line;
      size_t from = progress_ > 0 && path_[progress_ - 1].dir == dir ? progress_ - 1 : progress_;
      for (size_t k = from; k <= end; ++k) line.push_back(leadOf(path_[k].pose));
      const Pose& tail = path_[end].pose;
      line.push_back(line.back() + eng::Vec3{std::sin(tail.yaw), 0, std::cos(tail.yaw)} * (float(dir) * 8.0f));
      float bestD = 1e18f;
      for (size_t k = 0; k + 1 < line.size(); ++k) {
        eng::Vec3 d = line[k + 1] - line[k];
        float len2 = d.x * d.x + d.z * d.z;
        if (len2 < 1e-6f) continue;
        float t = std::clamp(((ref.x - line[k].x) * d.x + (ref.z - line[k].z) * d.z) / len2, 0.0f, 1.0f);
        eng::Vec3 q = line[k] + d * t;
        float dd = (ref.x - q.x) * (ref.x - q.x) + (ref.z - q.z) * (ref.z - q.z);
        if (dd < bestD) {
          bestD = dd;
          onLine = q;
          // The tangent eases into the next piece's over each piece.
          eng::Vec3 n = k + 2 < line.size() ? line[k + 2] - line[k + 1] : d;
          float ln = std::hypot(n.x, n.z), ld = std::sqrt(len2);
          tangent = ln > 1e-3f ? d * ((1 - t) / ld) + n * (t / ln) : d * (1 / ld);
        }
      }
    }
    const float lt = std::max(1e-4f, std::hypot(tangent.x, tangent.z));
    const float tx = tangent.x / lt, tz = tangent.z / lt;
    const float side = (ref.x - onLine.x) * tz - (ref.z - onLine.z) * tx;  // to the right of the way
    const float headingErr = WrapAngle(std::atan2(tx, tz) -
                                       std::atan2(std::sin(yaw) * float(dir), std::cos(yaw) * float(dir)));
    const float speed = std::fabs(car.speedKmh / 3.6f);
    // The last metre and a half into a spot, a car near the line only
    // straightens: the heading is what the park is judged on.
    const float sideGain = creep && std::fabs(side) < 0.3f ? std::clamp(rem / 1.5f, 0.0f, 1.0f) : 1.0f;
    delta = float(dir) * (headingErr + std::atan2(-kStanleyGain * sideGain * side, 1.0f + speed));
  } else {
    // Pure pursuit of the car's middle toward a point a little ahead, in the
    // frame of travel.
    const eng::Vec3 ref{cp.x, 0, cp.z};
    const float look = 2.2f;
    float acc = 0;
    eng::Vec3 aim{path_[end].pose.x, 0, path_[end].pose.z};
    size_t i = progress_;
    for (; i < end; ++i) {
      acc += std::hypot(path_[i + 1].pose.x - path_[i].pose.x, path_[i + 1].pose.z - path_[i].pose.z);
      if (acc >= look) {
        aim = {path_[i + 1].pose.x, 0, path_[i + 1].pose.z};
        break;
      }
    }
    if (i >= end) {  // past the end: aim along the final heading
      float extra = creep && past > 0 ? past + look : std::max(0.0f, look - rem);
      aim.x += float(dir) * extra * std::sin(path_[end].pose.yaw);
      aim.z += float(dir) * extra * std::cos(path_[end].pose.yaw);
    }
    // The last metres into a bay follow its middle line.
    if (creep && bayLine_ && rem < kBayLineFrom) {
      const float ax = std::sin(bayYaw_), az = std::cos(bayYaw_);
      const float heading = std::sin(yaw) * float(dir) * ax + std::cos(yaw) * float(dir) * az;
      const float way = heading >= 0 ? 1.0f : -1.0f;  // along the line the way the car travels
      const float s = (cp.x - bayX_) * ax + (cp.z - bayZ_) * az + way * kBayLook;
      aim = {bayX_ + ax * s, 0, bayZ_ + az * s};
    }
    float sgn = float(dir);
    float fx = std::sin(yaw) * sgn, fz = std::cos(yaw) * sgn;
    float rx = std::cos(yaw) * sgn, rz = -std::sin(yaw) * sgn;
    float dx = aim.x - ref.x, dz = aim.z - ref.z;
    float alpha = std::atan2(dx * rx + dz * rz, dx * fx + dz * fz);
    float ld = std::max(1.0f, std::hypot(dx, dz));
    float kappa = 2 * std::sin(alpha) / ld;
    delta = std::atan(kappa * car.wheelBase) * sgn;
  }
  float maxSteer = car.maxSteerAngle * kPi / 180.0f;
  out.steer = std::clamp(delta / maxSteer, -1.0f, 1.0f);

  // Parking speed, slowing toward the end of the stretch.
  float target = (dir > 0 ? 2.6f : 1.7f) * (car.drift ? 0.8f : 1.0f);
  target = std::min(target, 0.5f + 0.8f * rem);
  // Slower through the tight turns on a way to a straight into a bay, which
  // the car otherwise runs wide of.
  for (size_t k = progress_; staged_ && k < end && k < progress_ + 3; ++k)
    if (std::fabs(WrapAngle(path_[k + 1].pose.yaw - path_[k].pose.yaw)) > 0.15f)
      target = std::min(target, kTightTurnSpeed);
  if (creep && (rem < 0.45f || past > 0)) target = 0.5f;
  // Near a bay on a lift's or a ramp's deck, slowly: how the car drives on is rated.
  if (const eng::Object* bay = targetIsVia_ ? nullptr : target_.get())
    if (const auto* deck = bay->GetInParent<eng::RigidBody>(); deck && deck->kinematic) {
      const eng::Vec3 d = bay->position() - cp;
      if (d.x * d.x + d.z * d.z < kOntoDeckFrom * kOntoDeckFrom) target = std::min(target, kOntoDeck);
    }
  float along = v * float(dir);  // speed in the direction of travel
  if (along < -0.3f) {
    out.brake = 1;
  } else if (along < target) {
    out.throttle = std::clamp(0.3f + 0.6f * (target - along), 0.0f, 0.9f);
  } else if (along > target + 0.4f) {
    out.brake = std::clamp(0.3f * (along - target), 0.0f, 1.0f);
  }
  // Pushing without moving: back off and plan again.
  stuckFor_ = (out.throttle > 0.2f && std::fabs(v) < 0.1f) ? stuckFor_ + w.time().deltaTime : 0.0f;
  if (stuckFor_ > 2.5f) {
    ++replans_;
    path_.clear();
    stuckFor_ = 0;
  }
}

}  // namespace car
