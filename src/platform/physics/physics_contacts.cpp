// Touching collider pairs after each step, and the enter/stay/exit events
// they make for the objects that hear of them.
#include <algorithm>

#include "platform/physics/physics_impl.h"

namespace eng {

using namespace physics_internal;

namespace {

// A pair touches from this distance on, and keeps touching while Bullet keeps
// any point of it, or lost them only for a few steps: a car pressed against a
// wall is pushed out and back in, and must not begin again each time.
constexpr float kTouchDistance = 0.01f;
constexpr uint64_t kTouchGraceSteps = 4;

}  // namespace

// The part a contact or hit names by its child index; parts of colliders
// that have gone have no collider.
const PhysicsSystem::Impl::Part* PhysicsSystem::Impl::PartAt(const Rec& r, int index) {
  if (r.parts.empty()) return nullptr;
  if (r.compound && index >= 0 && index < r.compound->getNumChildShapes()) {
    const btCollisionShape* s = r.compound->getChildShape(index);
    for (auto& p : r.parts)
      if (p.shape.get() == s) return &p;
    return nullptr;
  }
  return &r.parts[0];
}

Collider* PhysicsSystem::Impl::PartCollider(const Rec& r, int index) {
  const Part* p = PartAt(r, index);
  return p ? p->c : nullptr;
}

uint64_t PhysicsSystem::Impl::IdOf(const Collider* c) const {
  auto it = colliderIds.find(c);
  return it == colliderIds.end() ? 0 : it->second;
}

PhysicsSystem::Impl::Side PhysicsSystem::Impl::SideOf(const Rec& r, int index) {
  const Part* p = PartAt(r, index);
  return {p ? p->c : nullptr, p && p->c ? p->id : 0, r.rb ? r.rb : r.owner};
}

// Touching collider pairs after a step, in the dispatcher's (stable) order.
void PhysicsSystem::Impl::GatherTouching(std::vector<std::pair<PairKey, Touch>>& out) {
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    if (!np) continue;
    const Rec& ra = *RecOf(m->getBody0());
    const Rec& rb = *RecOf(m->getBody1());
    bool trigger = ra.kind == Kind::Trigger || rb.kind == Kind::Trigger;
    // A trigger riding a body does not touch that body.
    if (trigger && (ra.rb ? ra.rb : ra.owner) && (ra.rb ? ra.rb : ra.owner) == (rb.rb ? rb.rb : rb.owner)) continue;
    float limit = trigger ? 0.0f : kTouchDistance;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      Side a = SideOf(ra, pt.m_index0), b = SideOf(rb, pt.m_index1);
      if (!a.id || !b.id || a.c == b.c) continue;
      uint64_t ida = a.id, idb = b.id;
      PairKey key = ida < idb ? PairKey{ida, idb} : PairKey{idb, ida};
      // Named captures: clang 14 (the fuzz build) cannot capture a structured binding.
      auto same = [&key = key](const auto& e) { return e.first == key; };
      if (std::any_of(out.begin(), out.end(), same)) continue;
      if (!(pt.getDistance() < limit) && !touching.count(key)) continue;
      out.push_back({key, Touch{a.c, b.c, a.owner, b.owner, trigger, steps}});
    }
  }
  // Pairs that lost their points a moment ago still touch.
  for (auto& [key, t] : touching) {
    if (t.lastStep + kTouchGraceSteps < steps) continue;
    if (std::any_of(out.begin(), out.end(), [&key = key](const auto& e) { return e.first == key; })) continue;
    uint64_t ida = IdOf(t.ca), idb = IdOf(t.cb);
    if (ida == 0 || idb == 0) continue;
    if ((ida < idb ? PairKey{ida, idb} : PairKey{idb, ida}) == key) out.push_back({key, t});
  }
}

void PhysicsSystem::Impl::AddRelation(Object* self, Object* other, bool trigger, std::vector<Rel>& out) {
  Rel r{self, other, trigger};
  if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
}

// Who hears of a touching pair: each collider's object and, for a solid
// collider's body when it sits elsewhere, that body's object. A trigger
// riding a body speaks only for itself: a car's sensor reaching a wall is
// not the car touching it.
void PhysicsSystem::Impl::Relations(const Touch& t, std::vector<Rel>& out) {
  Object* oa = &t.ca->object();
  Object* ob = &t.cb->object();
  AddRelation(oa, ob, t.trigger, out);
  if (!t.ca->isTrigger && t.oa && &t.oa->object() != oa) AddRelation(&t.oa->object(), ob, t.trigger, out);
  AddRelation(ob, oa, t.trigger, out);
  if (!t.cb->isTrigger && t.ob && &t.ob->object() != ob) AddRelation(&t.ob->object(), oa, t.trigger, out);
}

void PhysicsSystem::Impl::Contacts(World& w) {
  found.clear();
  GatherTouching(found);
  rels.clear();
  for (auto& e : found) Relations(e.second, rels);
  bool same = !touchingRehashed && found.size() == touchingOrder.size();
  for (size_t i = 0; same && i < found.size(); ++i) same = found[i].first == touchingOrder[i];
  if (same) {
    for (auto& [key, t] : found) touching.find(key)->second = t;
  } else {
    size_t buckets = touching.bucket_count();
    touching.clear();
    touchingOrder.clear();
    for (auto& [key, t] : found) {
      touching.emplace(key, t);
      touchingOrder.push_back(key);
    }
    touchingRehashed = touching.bucket_count() != buckets;
  }

  // The relations kept from the last step keep their objects alive (so an
  // exit can name an object destroyed since); new ones take hold of theirs.
  before.swap(contacts);
  contacts.clear();
  kept.assign(before.size(), 0);
  was.assign(rels.size(), 0);
  auto matches = [&](size_t j, const Rel& r) {
    return !kept[j] && before[j].self.get() == r.self && before[j].other.get() == r.other &&
           before[j].trigger == r.trigger;
  };
  for (size_t i = 0, hint = 0; i < rels.size(); ++i) {
    const Rel& r = rels[i];
    // Steps mostly repeat the last one's order: look where the last match ended first.
    for (size_t k = 0; k < before.size(); ++k) {
      size_t j = (hint + k) % before.size();
      if (!matches(j, r)) continue;
      kept[j] = was[i] = 1;
      contacts.push_back(std::move(before[j]));
      hint = j + 1;
      break;
    }
    if (!was[i]) contacts.push_back({r.self->shared_from_this(), r.other->shared_from_this(), r.trigger});
  }
  // Delivery runs game code, which may destroy objects (at the frame's end)
  // or switch colliders off (heard of next step): nothing it can do touches
  // these lists, whose shared pointers keep both objects alive meanwhile.
  using C = World::Contact;
  for (size_t j = 0; j < before.size(); ++j)
    if (!kept[j])
      w.SendContact(before[j].trigger ? C::TriggerExit : C::CollisionExit, *before[j].self, *before[j].other);
  before.clear();
  for (size_t i = 0; i < contacts.size(); ++i) {
    const Contact& c = contacts[i];
    bool stay = was[i];
    if (c.trigger) w.SendContact(stay ? C::TriggerStay : C::TriggerEnter, *c.self, *c.other);
    else w.SendContact(stay ? C::CollisionStay : C::CollisionEnter, *c.self, *c.other);
  }
}

}  // namespace eng
