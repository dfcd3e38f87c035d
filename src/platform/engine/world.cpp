/*
 * Owns the objects and the running sequences, loads scenes and drives the frame. New objects enter
 * objects_ through CreateObject, Instantiate or Adopt; Place then activates them top-down, which
 * leads to Awake, OnEnable and a queued Start. Frame runs the systems, starts, updates and
 * sequences, then flushes destroyed objects and last performs a pending scene load. Destroy calls
 * made during a frame wait in toDestroy_, so the raw pointers its loops hold stay valid until the
 * flush.
 */
#include "platform/engine/world.h"

#include <algorithm>
#include <unordered_map>

namespace eng {

// Waits in the sequence phase count as due within this much of their time, so
// that sums of 1/60 s frames land on the second they were meant to.
constexpr double kTimeSlack = 1e-6;

// One started coroutine. The meaning of `at` depends on `kind`: game seconds, real seconds or a
// frame number. `running` marks a body that is executing and must not be destroyed; `dead` marks a
// record that RunSequences erases at the end of its pass.
struct World::Seq {
  Task::Handle h;
  Component* owner = nullptr;
  std::string name;
  Wake::Kind kind = Wake::Kind::Now;
  double at = 0;
  bool running = false;
  bool dead = false;
};

World::World(const Registry& reg, Services services) : reg_(reg), services_(services) {}

World::~World() {
  // Coroutine frames go before the objects, so destructors of their locals can still reach the
  // components that own them.
  for (auto& s : seqs_)
    if (s->h) s->h.destroy();
  seqs_.clear();
  // Tear down without lifecycle calls into a half-gone world.
  for (auto& o : objects_) o->placed_ = false;
  objects_.clear();
}

// ---- objects --------------------------------------------------------------------

Object& World::CreateObject(std::string name, Object* parent) {
  auto o = std::make_shared<Object>(*this, std::move(name));
  Object& ref = *o;
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o.get());
  }
  objects_.push_back(std::move(o));
  tagsStale_ = true;
  ++objectsChanged_;
  Place(ref);
  return ref;
}

Component* World::NewComponent(Object& o, const TypeInfo& t) {
  if (!t.create) return nullptr;
  auto c = t.create();
  c->object_ = &o;
  c->type_ = &t;
  Component* raw = c.get();
  o.components_.push_back(std::move(c));
  if (t.hasUpdate) updatables_.push_back(raw);
  return raw;
}

Component& World::AddComponent(Object& o, const TypeInfo& t) {
  // On an object that is not yet placed or not active, the component stays asleep until Place or a
  // later activation wakes it.
  Component* c = NewComponent(o, t);
  ++objectsChanged_;
  if (o.placed_ && o.activeInHierarchy_) ComponentBecameLive(*c);
  return *c;
}

void World::Place(Object& root) {
  // Placed top-down so that children see their parents' state.
  std::vector<Object*> stack{&root};
  // Held, not pointed at: an activation callback may destroy and flush any of them.
  std::vector<std::shared_ptr<Object>> order;
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->placed_ = true;
    order.push_back(o->shared_from_this());
    // Pushed in reverse so that the first child is popped first: a parent comes first, then its
    // first child with that child's whole subtree, then the next child.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  for (auto& held : order) {
    Object* o = held.get();
    if (o->destroyed_) continue;
    // Worked out when each object's turn comes, not in advance: an earlier callback may have
    // deactivated the parent or already activated this object, and the test below keeps it from
    // being activated twice.
    bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
    bool now = parentActive && o->activeSelf_;
    if (now && !o->activeInHierarchy_) {
      o->activeInHierarchy_ = true;
      ActivationChanged(*o);
    }
  }
}

void World::Adopt(std::vector<std::shared_ptr<Object>>& built) {
  std::vector<Object*> roots;
  for (auto& o : built) {
    // Update registration for built objects happens here, so they must not be registered already,
    // or a component would update twice a frame.
    for (auto& c : o->components_)
      if (c->type_->hasUpdate) updatables_.push_back(c.get());
    if (!o->parent_) roots.push_back(o.get());
    objects_.push_back(std::move(o));
  }
  tagsStale_ = true;
  ++objectsChanged_;
  built.clear();
  // Placing starts only once the whole batch is in objects_, so an Awake can already reach objects
  // that come later, for example through FindAny.
  for (Object* r : roots) Place(*r);
}

void World::ActivationChanged(Object& o) {
  // Copy: callbacks may add components to the object.
  std::vector<Component*> comps;
  comps.reserve(o.components_.size());
  for (auto& c : o.components_) comps.push_back(c.get());
  if (o.activeInHierarchy_) {
    // Activity is checked again before each component, since the callback of an earlier one may
    // have deactivated the object.
    for (auto* c : comps)
      if (!c->destroyed_ && o.activeInHierarchy_) ComponentBecameLive(*c);
  } else {
    // Sequences end before OnDisable runs. One started from OnDisable is dropped by StartSequence
    // while the object is inactive.
    for (auto* c : comps) {
      StopSequences(*c);
      ComponentStoppedLive(*c);
    }
  }
}

// Awake runs once, at the first activation, even for a disabled component; OnEnable runs at each
// change to live. Start is only queued here. A component switched off and on before RunStarts can
// be queued twice, and started_ keeps the second entry from starting it again.
void World::ComponentBecameLive(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
    if (!c.object_->activeInHierarchy_) return;  // Awake deactivated it
  }
  if (c.enabled_ && !c.live_) {
    c.live_ = true;
    if (!c.started_) pendingStart_.push_back(&c);
    c.OnEnable();
  }
}

void World::ComponentStoppedLive(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  c.OnDisable();
}

// Copies objects and fields first, then redirects references, then activates. `map` leads from
// each template object to its copy: a child's field naming the template's root names the new root
// in the copy, while a reference to an object outside the template stays as it was.
Object& World::Instantiate(const Object& tmpl, Object* parent) {
  std::unordered_map<const Object*, Object*> map;
  std::vector<std::shared_ptr<Object>> made;
  std::function<Object*(const Object&, Object*)> copy = [&](const Object& src, Object* par) {
    auto o = std::make_shared<Object>(*this, src.name_);
    o->tag_ = src.tag_;
    o->activeSelf_ = src.activeSelf_;
    o->localPos_ = src.localPos_;
    o->localRot_ = src.localRot_;
    o->parent_ = par;
    if (par) par->children_.push_back(o.get());
    map[&src] = o.get();
    for (auto& sc : src.components_) {
      Component* dc = NewComponent(*o, *sc->type_);
      if (!dc) continue;
      dc->enabled_ = sc->enabled_;
      for (auto& f : sc->type_->fields)
        if (!f.isStatic && f.copy) f.copy(dc, sc.get());
    }
    Object* raw = o.get();
    made.push_back(std::move(o));
    return raw;
  };
  // Depth first in the template's order, on a stack of its own.
  Object* root = nullptr;
  std::vector<std::pair<const Object*, Object*>> todo{{&tmpl, parent}};
  while (!todo.empty()) {
    auto [src, par] = todo.back();
    todo.pop_back();
    Object* raw = copy(*src, par);
    if (!root) root = raw;
    for (auto it = src->children_.rbegin(); it != src->children_.rend(); ++it) todo.emplace_back(*it, raw);
  }
  if (!parent) root->SetPosition(tmpl.position()), root->SetRotation(tmpl.rotation());
  auto remap = [&](Object* o) -> Object* {
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  };
  // Needs all copies to exist, because a field may refer to an object copied after its own.
  for (auto& o : made)
    for (auto& c : o->components_)
      for (auto& f : c->type_->fields)
        if (!f.isStatic && f.remap) f.remap(c.get(), remap);
  for (auto& o : made) objects_.push_back(std::move(o));
  tagsStale_ = true;
  ++objectsChanged_;
  Place(*root);
  return *root;
}

// During a frame the object is only queued and can still be found until FlushDestroyed. Outside a
// frame it is gone on return, so the caller must not use the reference afterwards.
void World::Destroy(Object& o) {
  if (o.destroyed_) return;
  toDestroy_.push_back(&o);
  if (!inFrame_) FlushDestroyed();
}

// The mark goes on the topmost parent because UnloadSceneObjects looks only at roots. Everything
// else under that root survives with it.
void World::DontDestroyOnLoad(Object& o) {
  Object* root = &o;
  while (root->parent_) root = root->parent_;
  root->survive_ = true;
}

void World::DestroyNow(Object& o) {
  // An object queued twice, or already destroyed along with its parent, stops here.
  if (o.destroyed_) return;
  if (o.parent_) {
    std::erase(o.parent_->children_, &o);
    o.parent_ = nullptr;
  }
  // Disable the whole subtree first, then tell every component it is going.
  if (o.activeSelf_ && o.placed_) o.PropagateActive(false);
  std::vector<Object*> all{&o};
  for (size_t i = 0; i < all.size(); ++i)
    for (auto* c : all[i]->children_) all.push_back(c);
  // The list is breadth-first, so a parent's components get OnDestroy before those of its
  // children. A component that never had Awake gets no OnDestroy.
  for (Object* x : all) {
    x->destroyed_ = true;
    for (auto& c : x->components_) {
      StopSequences(*c);
      if (c->awoken_ && !c->destroyed_) c->OnDestroy();
      c->destroyed_ = true;
    }
  }
}

void World::FlushDestroyed() {
  if (toDestroy_.empty()) return;
  // OnDisable and OnDestroy handlers may queue more objects, which form the next batch. Nothing is
  // erased from objects_ until no batch is left, so the raw pointers in the queue stay valid.
  while (!toDestroy_.empty()) {
    auto batch = std::move(toDestroy_);
    toDestroy_.clear();
    for (Object* o : batch) DestroyNow(*o);
  }
  std::erase_if(updatables_, [](Component* c) { return c->destroyed_; });
  std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
  std::erase_if(objects_, [](const std::shared_ptr<Object>& o) { return o->destroyed_; });
  tagsStale_ = true;
  ++objectsChanged_;
}

// The index is rebuilt on the first lookup after a change. Callers must not keep the returned list
// across creating or destroying objects, as the next rebuild clears it.
const std::vector<Object*>* World::Tagged(std::string_view tag) const {
  if (tagsStale_) {
    byTag_.clear();
    for (auto& o : objects_) byTag_[o->tag_].push_back(o.get());
    tagsStale_ = false;
  }
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? nullptr : &it->second;
}

Object* World::FindWithTag(std::string_view tag) const {
  if (const auto* list = Tagged(tag))
    for (Object* o : *list)
      if (o->activeInHierarchy_ && !o->destroyed_) return o;
  return nullptr;
}

std::vector<Object*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  if (const auto* list = Tagged(tag))
    for (Object* o : *list)
      if (o->activeInHierarchy_ && !o->destroyed_) out.push_back(o);
  return out;
}

Object* World::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroyed_ && o->name_ == name) return o.get();
  return nullptr;
}

Object* World::FindAny(std::string_view name) const {
  if (Object* a = Find(name)) return a;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->name_ == name) return o.get();
  return nullptr;
}

// Prefers an instance on an active object and falls back to the first one on an inactive object.
// The component's own enabled state is not considered.
Component* World::LiveInstance(const TypeInfo& t) const {
  Component* first = nullptr;
  for (auto& o : objects_) {
    if (o->destroyed_) continue;
    for (auto& c : o->components_)
      if (c->type_ == &t) {
        if (o->activeInHierarchy_) return c.get();
        if (!first) first = c.get();
      }
  }
  return first;
}

std::vector<Component*> World::InstancesOf(const TypeInfo& t) const {
  std::vector<Component*> out;
  for (auto& o : objects_)
    if (!o->destroyed_)
      for (auto& c : o->components_)
        if (c->type_ == &t) out.push_back(c.get());
  return out;
}

// ---- scenes ---------------------------------------------------------------------

void World::LoadScene(int buildIndex) { pendingLoad_ = buildIndex; }

void World::LoadScene(std::string_view name) {
  int i = scenes_ ? scenes_->IndexOf(name) : -1;
  if (i < 0) {
    if (services_.log) services_.log->Write("Scene '" + std::string(name) + "' is not in the build list");
    return;
  }
  // Only noted here: Frame does the load at its end, and a later request before then replaces this
  // one.
  pendingLoad_ = i;
}

void World::UnloadSceneObjects() {
  for (auto& o : objects_)
    if (!o->parent_ && !o->survive_ && !o->destroyed_) toDestroy_.push_back(o.get());
  bool was = inFrame_;
  // Makes a Destroy called from a handler queue its object for the flush already under way, rather
  // than start a nested flush that erases objects the outer one still walks.
  inFrame_ = true;
  FlushDestroyed();
  inFrame_ = was;
  for (auto* s : systems_) s->OnSceneUnloaded(*this);
}

bool World::LoadSceneNow(int buildIndex, std::string& err) {
  if (!scenes_ || buildIndex < 0 || buildIndex >= scenes_->Count()) {
    err = "no scene with build index " + std::to_string(buildIndex);
    return false;
  }
  std::vector<std::shared_ptr<Object>> built;
  std::vector<std::function<bool(std::string&)>> bindings;
  // Building comes before unloading, so a failed build leaves the current scene in place.
  if (!scenes_->Build(*this, buildIndex, built, bindings, err)) return false;
  UnloadSceneObjects();
  active_ = buildIndex;
  // Bindings to "the first instance of a type" see the new scene and survivors.
  Adopt(built);
  // A binding that fails is logged and the load still counts as done.
  for (auto& b : bindings) {
    std::string e;
    if (!b(e) && services_.log) services_.log->Write(e);
  }
  return true;
}

// ---- frames ---------------------------------------------------------------------

void World::RemoveSystem(System* s) { std::erase(systems_, s); }

void World::RunStarts() {
  // A Start may bring more components to life; the loop starts those in the same frame. One that
  // is not live now leaves the queue, and ComponentBecameLive queues it again later.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : batch) {
      if (c->destroyed_ || c->started_ || !c->live_) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

std::string World::pausedBecause() const {
  for (auto* s : systems_)
    if (std::string why = s->PauseReason(*this); !why.empty()) return why;
  return {};
}

// Only real time advances. Sequences do not run, even those waiting on real time; if their time
// passes during the pause, they resume in the first unpaused frame.
void World::PausedFrame(float realDt) {
  time_.unscaledDeltaTime = realDt;
  time_.deltaTime = 0;
  time_.realtime += realDt;
  inFrame_ = true;
  for (auto* s : systems_) s->BeforeFrame(*this);
  for (auto* s : systems_) s->AfterUpdate(*this);
  FlushDestroyed();
  inFrame_ = false;
}

void World::Frame(float realDt) {
  if (StandIn* s = standIn_) {
    s->Frame(realDt);
    for (auto* sys : systems_) sys->AfterStandInFrame(*this);
    return;
  }
  // The clamp comes before both clocks. With a maximum of 0.1, a hitch of 0.5 s adds 0.1 s of real
  // time, and at a time scale of 0.5 it adds 0.05 s of game time.
  realDt = std::clamp(realDt, 0.0f, time_.maximumDeltaTime);
  if (!pausedBecause().empty()) {
    PausedFrame(realDt);
    return;
  }
  time_.unscaledDeltaTime = realDt;
  time_.deltaTime = realDt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.realtime += realDt;
  ++time_.frameCount;
  inFrame_ = true;

  for (auto* s : systems_) s->BeforeFrame(*this);
  for (auto* s : systems_) s->FixedUpdate(*this, time_.deltaTime);

  RunStarts();
  // Components added by an Update wait for the next frame. Indexing survives a reallocation of the
  // list, and the check against its current size covers one that shrank.
  size_t n = updatables_.size();
  for (size_t i = 0; i < n && i < updatables_.size(); ++i) {
    Component* c = updatables_[i];
    if (c->started_ && c->live_ && !c->destroyed_) c->Update();
  }
  RunSequences();
  for (auto* s : systems_) s->AfterUpdate(*this);

  FlushDestroyed();
  inFrame_ = false;
  if (scenes_) scenes_->WarmOne(*this);
  // Loading comes last, when no loop above holds components. The request is cleared first, so a
  // LoadScene called from an Awake of the new scene is kept for the next frame.
  if (pendingLoad_) {
    int idx = *pendingLoad_;
    pendingLoad_.reset();
    ++loadsAttempted_;
    loadError_.clear();
    std::string err;
    if (!LoadSceneNow(idx, err)) {
      loadError_ = err;
      if (services_.log) services_.log->Write(err);
    }
  }
}

void World::SendContact(Contact kind, Object& self, Object& other) {
  if (!self.activeInHierarchy_ || self.destroyed_) return;
  // A handler may add components to `self`: it works on the list as it was.
  // Most objects have a few, held on the stack (stay events come every step).
  constexpr size_t kInline = 16;
  Component* held[kInline] = {};
  std::vector<Component*> more;
  size_t n = self.components_.size();
  Component** comps = held;
  if (n > kInline) {
    more.resize(n);
    comps = more.data();
  }
  for (size_t i = 0; i < n; ++i) comps[i] = self.components_[i].get();
  for (size_t i = 0; i < n; ++i) {
    Component* c = comps[i];
    // Checked for each component in turn, because an earlier handler may have disabled or
    // destroyed it.
    if (c->destroyed_ || !c->isActiveAndEnabled()) continue;
    switch (kind) {
      case Contact::TriggerEnter: c->OnTriggerEnter(other); break;
      case Contact::TriggerStay: c->OnTriggerStay(other); break;
      case Contact::TriggerExit: c->OnTriggerExit(other); break;
      case Contact::CollisionEnter: c->OnCollisionEnter(other); break;
      case Contact::CollisionStay: c->OnCollisionStay(other); break;
      case Contact::CollisionExit: c->OnCollisionExit(other); break;
    }
  }
}

// ---- sequences ------------------------------------------------------------------

void World::StartSequence(Component& owner, Task t, std::string_view name) {
  // Release takes the coroutine out of the Task, so from here it must be either destroyed or
  // handed to a Seq.
  Task::Handle h = t.Release();
  if (!h) return;
  // Like a coroutine on an inactive object: it never runs.
  if (!owner.object_ || !owner.object_->activeInHierarchy_ || owner.destroyed_) {
    h.destroy();
    return;
  }
  auto s = std::make_unique<Seq>();
  s->h = h;
  s->owner = &owner;
  s->name = name;
  seqs_.push_back(std::move(s));
  Resume(seqs_.size() - 1);
}

bool World::StartSequence(Component& owner, std::string_view name) {
  const SeqInfo* si = owner.type_->FindSequence(name);
  if (!si) return false;
  StartSequence(owner, si->make(owner), name);
  return true;
}

namespace {
// Both parameters are taken by value, so they live in the coroutine frame; references could dangle
// once CallAfter has returned.
Task DelayedCall(double seconds, std::function<void()> fn) {
  co_await WaitSeconds(seconds);
  fn();
}
}  // namespace

void World::CallAfter(Component& owner, double seconds, std::function<void()> fn, std::string_view name) {
  StartSequence(owner, DelayedCall(seconds, std::move(fn)), name);
}

void World::Resume(size_t i) {
  // The vector may grow while the body runs (it may start sequences), so hold
  // the record itself rather than a reference into the vector.
  Seq* s = seqs_[i].get();
  s->running = true;
  s->h.resume();
  s->running = false;
  auto& p = s->h.promise();
  if (p.error) {
    // Copied first because the original lives in the promise, which goes with the coroutine frame.
    // The record is marked dead before the rethrow, so the sequence is not resumed again.
    auto err = p.error;
    s->h.destroy();
    s->h = {};
    s->dead = true;
    std::rethrow_exception(err);
  }
  // dead is set here when the body stopped its own sequence while running; now that it is
  // suspended, its frame can be destroyed.
  if (s->dead || s->h.done()) {
    s->h.destroy();
    s->h = {};
    s->dead = true;
    return;
  }
  s->kind = p.wake.kind;
  // Delays count from the clock at the moment of suspending: 2.3 s asked for at game time 10 is
  // due at 12.3, and NextFrame in frame 7 is due in frame 8.
  switch (s->kind) {
    case Wake::Kind::GameTime: s->at = time_.time + p.delay; break;
    case Wake::Kind::RealTime: s->at = time_.realtime + p.delay; break;
    case Wake::Kind::Frame: s->at = static_cast<double>(time_.frameCount) + p.delay; break;
    case Wake::Kind::Now: s->at = 0; break;
  }
}

void World::RunSequences() {
  // Sequences started during the pass are left for the next one, having already run to their first
  // wait. Dead records are erased only after the loop, so the indexes stay valid.
  size_t n = seqs_.size();
  for (size_t i = 0; i < n; ++i) {
    Seq& s = *seqs_[i];
    if (s.dead || !s.h) continue;
    bool due = false;
    switch (s.kind) {
      case Wake::Kind::GameTime: due = time_.time + kTimeSlack >= s.at; break;
      case Wake::Kind::RealTime: due = time_.realtime + kTimeSlack >= s.at; break;
      case Wake::Kind::Frame: due = static_cast<double>(time_.frameCount) >= s.at; break;
      case Wake::Kind::Now: due = true; break;
    }
    if (due) Resume(i);
  }
  std::erase_if(seqs_, [](const std::unique_ptr<Seq>& s) { return s->dead; });
}

void World::StopSequences(Component& owner) {
  for (auto& s : seqs_) {
    if (s->owner != &owner || s->dead) continue;
    // A body can end its own sequence, for example by deactivating its owner. Destroying a
    // coroutine that is not suspended is undefined behaviour, so it is only marked and Resume does
    // the rest.
    if (s->running) {
      s->dead = true;  // destroyed once it suspends
    } else {
      if (s->h) s->h.destroy();
      s->h = {};
      s->dead = true;
    }
  }
}

// A null owner counts the sequences of all components.
size_t World::RunningSequences(const Component* owner) const {
  size_t n = 0;
  for (auto& s : seqs_)
    if (!s->dead && (!owner || s->owner == owner)) ++n;
  return n;
}

}  // namespace eng
