#pragma once
// The world: every live scene object, the frame loop, time, scene loading and
// timed sequences.
//
// One frame (Frame):
//   1. systems' BeforeFrame (input was gathered by the caller)
//   2. systems' FixedUpdate: physics steps; contact events are handed out after
//      each step, never from inside it
//   3. pending Starts, then Update of every active, enabled component that has one
//   4. timed sequences and delayed calls that are due
//   5. systems' AfterUpdate (cameras, audio)
//   6. deferred destruction, then a requested scene load
// Activation changes take effect at once (OnEnable/OnDisable run inside
// SetActive). Destroy and LoadScene take effect at step 6 of the frame in
// which they were asked for; a second LoadScene in one frame replaces the first.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/sequence.h"
#include "platform/engine/services.h"

namespace eng {

struct Time {
  float deltaTime = 0;          // game time of this frame (scaled)
  float unscaledDeltaTime = 0;  // real time of this frame
  double time = 0;              // game time since start
  double realtime = 0;          // real time since start
  float timeScale = 1;
  float fixedDeltaTime = 1.0f / 60.0f;  // physics step in game time at scale 1
  float maximumDeltaTime = 0.25f;       // longest real frame taken at once
  uint64_t frameCount = 0;
};

// Engine parts that run at fixed points of the frame (physics, drawing, audio).
class System {
 public:
  virtual ~System() = default;
  virtual void BeforeFrame(World&) {}
  virtual void FixedUpdate(World&, float /*gameDt*/) {}
  virtual void AfterUpdate(World&) {}
  virtual void OnSceneUnloaded(World&) {}
  // Non-empty while this part holds the game paused, as a phone pauses an app
  // under a full-screen ad: says why.
  virtual std::string PauseReason(const World&) const { return {}; }
  // A frame of the world standing in for this one has run (see StandIn).
  virtual void AfterStandInFrame(World&) {}
};

// Something run and shown in a world's place for a while (another world
// played over it): while one is set, that world stands still and its frames
// are the stand-in's; its systems hear only AfterStandInFrame.
class StandIn {
 public:
  virtual ~StandIn() = default;
  virtual void Frame(float realDt) = 0;
  // The world drawn and handed the input meanwhile.
  virtual World& shown() = 0;
};

// Scene files by build index. The loader (scene.h) implements it.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual int Count() const = 0;
  virtual int IndexOf(std::string_view name) const = 0;  // -1 when unknown
  // Builds the scene's objects, not yet part of the world, into `out` (roots
  // and all). On error `err` says "file:line: what" and the world is untouched.
  virtual bool Build(World& w, int index, std::vector<std::shared_ptr<Object>>& out,
                     std::vector<std::function<bool(std::string&)>>& bindings, std::string& err) = 0;
  // Gets ready to build scene `index` soon (reads its files ahead), and
  // readies one more of what it names each frame meanwhile.
  // `files` prepares what the scene names on the reader's thread.
  virtual void ReadAhead(int index, ModelFiles* files) {
    (void)index;
    (void)files;
  }
  virtual void WarmOne(World& w) { (void)w; }
  // Waits for a reader still at work (before `files` goes).
  virtual void FinishReadAhead() {}
};

class World {
 public:
  World(const Registry& reg, Services services);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const Registry& registry() const { return reg_; }
  const Services& services() const { return services_; }
  // For engine parts installed after the world is made (the ads SDK).
  Services& servicesForSetup() { return services_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }

  // ---- objects
  // A new root object, active, placed in the world now (lifecycle runs).
  Object& CreateObject(std::string name, Object* parent = nullptr);
  template <class T>
  T& AddComponent(Object& o) {
    return static_cast<T&>(AddComponent(o, *reg_.template Find<T>()));
  }
  Component& AddComponent(Object& o, const TypeInfo& t);
  // Copies `tmpl` with its children and components; references inside the copy
  // that pointed into the template point into the copy.
  Object& Instantiate(const Object& tmpl, Object* parent = nullptr);
  void Destroy(Object& o);  // deferred to the end of the frame
  void DontDestroyOnLoad(Object& o);

  // Active objects only, in scene order.
  Object* FindWithTag(std::string_view tag) const;
  std::vector<Object*> FindAllWithTag(std::string_view tag) const;
  Object* Find(std::string_view name) const;
  // Including inactive ones: the active match first, else the first loaded.
  Object* FindAny(std::string_view name) const;
  // Components of a type: the one on an active object, else the first loaded.
  Component* LiveInstance(const TypeInfo& t) const;
  std::vector<Component*> InstancesOf(const TypeInfo& t) const;
  const std::vector<std::shared_ptr<Object>>& objects() const { return objects_; }
  // Bumped by every pose change of a watched object (Object::Watch), its own
  // or a parent's: a system that mirrors those poses can tell that none of
  // them has moved since it last looked.
  uint64_t watchedMoves() const { return watchedMoves_; }
  // Bumped whenever objects come or go or a component is added: a script that
  // keeps a list of objects it looked up can tell when to look again.
  uint64_t objectsChanged() const { return objectsChanged_; }

  // ---- scenes
  void SetSceneSource(SceneSource* s) { scenes_ = s; }
  SceneSource* sceneSource() const { return scenes_; }
  void LoadScene(int buildIndex);
  void LoadScene(std::string_view name);
  // A scene about to be loaded (a loading screen shows): its files are read now, apart from the frames.
  void ReadAheadScene(int buildIndex) {
    if (scenes_) scenes_->ReadAhead(buildIndex, services_.models);
  }
  void FinishReadAhead() {
    if (scenes_) scenes_->FinishReadAhead();
  }
  int activeScene() const { return active_; }
  bool loadPending() const { return pendingLoad_.has_value(); }
  // Loads now, outside a frame (start-up, console). False with `err` on failure.
  bool LoadSceneNow(int buildIndex, std::string& err);
  // The error of the last load a frame carried out (empty when it worked), and
  // how many such loads there have been.
  const std::string& lastLoadError() const { return loadError_; }
  uint64_t loadsAttempted() const { return loadsAttempted_; }

  // ---- frames
  void Frame(float realDt);
  // nullptr: this world's own frames again (it may be cleared from inside the stand-in's frame).
  void SetStandIn(StandIn* s) { standIn_ = s; }
  bool stoodIn() const { return standIn_ != nullptr; }
  // The world on the screen: the stand-in's while one is set, else this one.
  World& shown() { return standIn_ ? standIn_->shown() : *this; }
  // Why the game is paused (a system holds it), or empty. A paused frame runs
  // only the systems' BeforeFrame and AfterUpdate: real time passes; game
  // time, physics, updates, sequences and scene loads wait.
  std::string pausedBecause() const;
  void AddSystem(System* s) { systems_.push_back(s); }
  void RemoveSystem(System* s);
  template <class S>
  S* FindSystem() const {
    for (auto* s : systems_)
      if (auto* t = dynamic_cast<S*>(s)) return t;
    return nullptr;
  }
  // Hands a physics event to every active, enabled component of `self`.
  enum class Contact { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
  void SendContact(Contact kind, Object& self, Object& other);

  // ---- sequences
  void StartSequence(Component& owner, Task t, std::string_view name);
  bool StartSequence(Component& owner, std::string_view name);  // by registered name
  void CallAfter(Component& owner, double seconds, std::function<void()> fn, std::string_view name);
  size_t RunningSequences(const Component* owner = nullptr) const;
  void StopSequences(Component& owner);

 private:
  friend class Object;
  friend class Component;
  friend class SceneBuilder;
  struct Seq;

  void Adopt(std::vector<std::shared_ptr<Object>>& built);
  void Place(Object& o);  // first activation pass of a newly built hierarchy
  void ComponentBecameLive(Component& c);
  void ComponentStoppedLive(Component& c);
  void ActivationChanged(Object& o);
  void RunStarts();
  void RunSequences();
  void PausedFrame(float realDt);
  void Resume(size_t i);
  void FlushDestroyed();
  void DestroyNow(Object& o);
  void UnloadSceneObjects();
  Component* NewComponent(Object& o, const TypeInfo& t);

  const Registry& reg_;
  Services services_;
  Time time_;
  SceneSource* scenes_ = nullptr;
  int active_ = -1;
  std::optional<int> pendingLoad_;
  std::string loadError_;
  uint64_t loadsAttempted_ = 0;
  std::vector<System*> systems_;
  StandIn* standIn_ = nullptr;

  std::vector<std::shared_ptr<Object>> objects_;  // creation order
  std::vector<Component*> updatables_;            // with Update, creation order
  std::vector<Component*> pendingStart_;
  std::vector<Object*> toDestroy_;
  size_t nextOrder_ = 0;
  uint64_t watchedMoves_ = 0;
  uint64_t objectsChanged_ = 0;
  // Objects by tag, in creation order, made again when objects come or go or
  // a tag changes: scripts ask for tagged objects every frame.
  mutable std::map<std::string, std::vector<Object*>, std::less<>> byTag_;
  mutable bool tagsStale_ = true;
  const std::vector<Object*>* Tagged(std::string_view tag) const;
  bool inFrame_ = false;

  std::vector<std::unique_ptr<Seq>> seqs_;
};

// Helpers components use to reach the world's services.
class Behaviour : public Component {
 public:
  PrefStore& prefs() const { return *world().services().prefs; }
  DebugLog& log() const { return *world().services().log; }
  Time& time() const { return world().time(); }
  int RandomRange(int lo, int hi) const { return world().services().random->Range(lo, hi); }
  void StartSequence(Task t, std::string_view name) { world().StartSequence(*this, std::move(t), name); }
  void Invoke(std::function<void()> fn, double seconds, std::string_view name) {
    world().CallAfter(*this, seconds, std::move(fn), name);
  }
};

}  // namespace eng
