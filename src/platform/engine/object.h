#pragma once
// Scene objects and the components on them.
//
// Lifecycle of a component, in the order the engine calls it:
//   1. Awake      the first time its object is active in the hierarchy
//   2. OnEnable   each time it becomes active and enabled
//   3. Start      once, before the first Update in which it is active
//   4. Update     each frame while active and enabled (only if overridden)
//   5. OnDisable  each time it stops being active and enabled
//   6. OnDestroy  when its object is destroyed (after OnDisable)
// Contact callbacks come between the physics step and the updates.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/math.h"

namespace eng {

class World;
class Object;
class Component;
struct TypeInfo;

// A weak reference to a scene object: empty when never set or destroyed.
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(Object* o);  // NOLINT: references are made from objects everywhere
  Object* get() const;
  Object* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjRef& o) const { return get() == o.get(); }
  bool everSet() const { return set_; }

 private:
  std::weak_ptr<Object> p_;
  Object* raw_ = nullptr;
  bool set_ = false;
};

// A weak reference to the component of type T on an object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* c);  // NOLINT
  T* get() const { return obj_ ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  Object* object() const { return obj_.get(); }

 private:
  ObjRef obj_;
  T* ptr_ = nullptr;
};

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  World& world() const;
  const TypeInfo& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Active in the hierarchy and enabled: the state in which it takes part.
  bool isActiveAndEnabled() const;

  // Lifecycle; see the list at the top of this file.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics events, with the other collider's object.
  virtual void OnTriggerEnter(Object&) {}
  virtual void OnTriggerStay(Object&) {}
  virtual void OnTriggerExit(Object&) {}
  virtual void OnCollisionEnter(Object&) {}
  virtual void OnCollisionStay(Object&) {}
  virtual void OnCollisionExit(Object&) {}

 private:
  friend class World;
  friend class Object;
  friend class SceneBuilder;
  Object* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object(World& w, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t);
  bool CompareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool destroyed() const { return destroyed_; }

  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  Object* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  Object* FindChild(std::string_view name) const;
  // Moves this object under p (nullptr: a root), keeping or not its world pose.
  void SetParent(Object* p, bool keepWorldPose = true);

  // Transform. Local is relative to the parent; world is absolute.
  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  void SetLocalPosition(Vec3 p) {
    localPos_ = p;
    Moved();
  }
  void SetLocalRotation(Quat q) {
    localRot_ = q;
    Moved();
  }
  Vec3 position() const;
  Quat rotation() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
  Vec3 TransformPoint(Vec3 local) const { return position() + rotation() * local; }
  // Bumped on every pose change of this object or a parent, so systems that
  // mirror poses (physics, drawing) can tell what moved.
  unsigned poseVersion() const { return poseVersion_; }
  // A system that mirrors this pose elsewhere (physics, for a static collider)
  // watches the object: its moves then count in World::watchedMoves().
  void Watch() { ++watchers_; }
  void Unwatch() { watchers_ -= watchers_ > 0; }

  // Components, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* Get() const {
    for (auto& c : components_) {
      // A final type has no subclasses: its own type is the only match, and
      // comparing that is far cheaper than a cast (scripts ask every frame).
      if constexpr (std::is_final_v<T>) {
        const Component& held = *c;
        if (typeid(held) == typeid(T)) return static_cast<T*>(c.get());
      } else if (auto* t = dynamic_cast<T*>(c.get())) {
        return t;
      }
    }
    return nullptr;
  }
  // On this object or, failing that, its nearest parent that has one.
  template <class T>
  T* GetInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (auto* t = o->Get<T>()) return t;
    return nullptr;
  }
  Component* GetByType(const TypeInfo& t) const;

  bool survivesLoads() const;

 private:
  friend class World;
  friend class SceneBuilder;
  void Moved();
  void PropagateActive(bool parentActive);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // the world turns it on when it is placed
  bool destroyed_ = false;
  bool survive_ = false;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  Vec3 localPos_;
  Quat localRot_;
  unsigned poseVersion_ = 0;
  unsigned watchers_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
  bool placed_ = false;  // part of the world (not a scene still being built)
};

template <class T>
Ref<T>::Ref(T* c) : obj_(c ? &c->object() : nullptr), ptr_(c) {}

}  // namespace eng
