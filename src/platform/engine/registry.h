/*
 * Describes component types at run time, so that code holding just a name or a Component pointer
 * can load, print, parse, copy and call their members. A type is added to the registry and its
 * builder records members as closures that cast back to the concrete class. The value traits
 * supply the conversions for each supported field type, and FillValueOps wraps them behind one
 * signature. Because the closures cast without checking, a component passed to them must be of the
 * type they were registered for, or derive from it. Base types must be registered before types
 * that inherit their entries.
 */
#pragma once
// The one registry of component types: their names, fields, process-wide
// fields, operations and named sequences. The scene loader fills fields from
// it, buttons and hooks call operations through it, and the console reads and
// writes through it.
//
//   void EasyParking::Describe(TypeBuilder<EasyParking>& t) {
//     t.Field("failPanel", &EasyParking::failPanel)
//      .Static("dropBool", &EasyParking::dropBool)
//      .Op("Pause", &EasyParking::Pause)
//      .Sequence("Completed", &EasyParking::Completed);
//   }
//   registry.Add<EasyParking>("EasyParking");
#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/engine/json.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/sequence.h"

namespace eng {

class Registry;
class World;
struct TypeInfo;
struct OpInfo;

// Finds objects for references: "#id" in scene files, a plain name on the console.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // Returns null on failure with err filled in; the reference loaders pass that message on
  // unchanged.
  virtual Object* Resolve(std::string_view ref, std::string& err) = 0;
  virtual const Registry& registry() const = 0;
  // With no world, a call without a target is refused at load instead of being deferred.
  virtual World* world() const { return nullptr; }
  // Calls without a target bind to the first instance of their type once the
  // whole scene is built.
  virtual void DeferBinding(std::function<bool(std::string&)>) {}
};

using OpArg = std::variant<std::monostate, int32_t, std::string>;

// An operation bound to a component: what a button or a hook listener calls.
struct Call {
  ObjRef target;
  // Both type and op are null in an empty call, which prints as "none" and does nothing when
  // invoked. They point into the registry, so it must outlive the call.
  const TypeInfo* type = nullptr;
  const OpInfo* op = nullptr;
  // Holds the kind op->arg asks for, or std::monostate when the operation takes no argument.
  OpArg arg;
  // Alive while this value waits to be bound to the live instance of its type
  // (a scene's call without a target); a value that replaces it drops it.
  std::shared_ptr<const void> bindToken;
  bool Invoke() const;  // false when the target is gone
  bool Matches(std::string_view typeName, std::string_view opName, const OpArg& a) const;
};

// A scene-configured list of listeners, raised in order.
struct Hook {
  std::vector<Call> listeners;
  // Listeners whose target is gone are passed over and the rest still run. The loop walks the
  // vector itself, so an operation called from here must not add or remove listeners of this hook.
  void Raise() const {
    for (auto& l : listeners) l.Invoke();
  }
};

std::string FormatFloat(double v);
std::string FormatRef(const Object* o, bool everSet);

// The general template has no body, so registering a field of an unsupported type fails to
// compile. A specialisation needs Print, Load and Parse; kIsRef with Target marks a reference, and
// Remap is optional.
template <class T, class = void>
struct FieldTraits;  // specialised below

// One field with its C++ type erased. FillValueOps sets the functions for reading and writing,
// then Field adds copy, or Static adds reset and save, so those three must be tested before use.
struct FieldInfo {
  std::string name;
  bool isStatic = false;
  // Instance fields take the component; process-wide ones ignore it.
  std::function<std::string(const Component*)> print;
  // Both load and parse return false on bad input and put the reason in the last argument. They
  // differ in their source: a scene file's JSON node or text typed on the console.
  std::function<bool(Component*, const json::Node&, RefResolver&, std::string&)> load;
  std::function<bool(Component*, std::string_view, RefResolver&, std::string&)> parse;
  // The object a reference field (or element `index` of an array field) names.
  std::function<Object*(const Component*, int index, bool& isRef)> refAt;
  std::function<int(const Component*)> length;  // -1 when not an array
  // Set for array fields only, and the index is not checked: test it against length first. The
  // same holds for parseAt.
  std::function<std::string(const Component*, int index)> printAt;
  // Writes element `index` of an array field from console text.
  std::function<bool(Component*, int index, std::string_view, RefResolver&, std::string&)> parseAt;
  // Copies the value as it stands, so a copied reference still names the object the source named.
  // Redirecting it to another object is the work of remap.
  std::function<void(Component*, const Component*)> copy;
  // Passes the live objects that the field refers to through the given function and stores what
  // comes back; null empties the reference.
  std::function<void(Component*, const std::function<Object*(Object*)>&)> remap;
  std::function<void()> reset;  // process-wide fields: back to the start value
  // Process-wide fields: takes the value now; what it returns puts it back.
  std::function<std::function<void()>()> save;
};

struct OpInfo {
  enum class Arg { None, Int, Text };
  std::string name;
  Arg arg = Arg::None;
  // Casts the component to the registered class without a check, so look the component up by its
  // type first, as Call::Invoke does.
  std::function<void(Component&, const OpArg&)> call;
};

struct SeqInfo {
  std::string name;
  // Calls the member on the given component and hands back the Task it returns; running that is up
  // to the caller.
  std::function<Task(Component&)> make;
};

// One registered class. Components and calls are matched to it by address, so two entries are
// different types even if their names agree.
struct TypeInfo {
  std::string name;
  std::type_index cpp{typeid(void)};
  // Empty for an abstract class or one without a default constructor; test it before calling.
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<SeqInfo> sequences;
  // Also true when a class between this one and Component overrides Update, since the member
  // pointer then has that class's type.
  bool hasUpdate = false;
  const FieldInfo* FindField(std::string_view n) const;
  const OpInfo* FindOp(std::string_view n) const;
  const SeqInfo* FindSequence(std::string_view n) const;
};

// Fills in one TypeInfo through chained calls. It holds references only, so it must not outlive
// the registry; the entry itself stays put while further types are added, because the registry
// keeps it on the heap.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& t, Registry& r) : t_(t), r_(r) {}

  template <class F>
  TypeBuilder& Field(std::string name, F T::*member);
  // Members declared in a base class of T.
  template <class F, class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
  TypeBuilder& Field(std::string name, F B::*member) { return Field<F>(std::move(name), static_cast<F T::*>(member)); }
  // A member declared in a base has the type B::* even when written as &T::fn. The cast to T::*
  // picks the matching overload for T's own members, and ruling out B == T keeps this template
  // from competing with that overload.
  template <class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
  TypeBuilder& Op(std::string name, void (B::*fn)()) { return Op(std::move(name), static_cast<void (T::*)()>(fn)); }
  template <class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
  TypeBuilder& Op(std::string name, void (B::*fn)(int32_t)) {
    return Op(std::move(name), static_cast<void (T::*)(int32_t)>(fn));
  }
  template <class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
  TypeBuilder& Op(std::string name, void (B::*fn)(std::string)) {
    return Op(std::move(name), static_cast<void (T::*)(std::string)>(fn));
  }
  template <class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
  TypeBuilder& Sequence(std::string name, Task (B::*fn)()) {
    return Sequence(std::move(name), static_cast<Task (T::*)()>(fn));
  }
  // The variable must outlive the registry and all closures made from it, since its address is
  // what they keep.
  template <class F>
  TypeBuilder& Static(std::string name, F* var);
  TypeBuilder& Op(std::string name, void (T::*fn)());
  TypeBuilder& Op(std::string name, void (T::*fn)(int32_t));
  TypeBuilder& Op(std::string name, void (T::*fn)(std::string));
  TypeBuilder& Sequence(std::string name, Task (T::*fn)());
  // Takes over every field, operation and sequence of a registered base type.
  template <class B>
  TypeBuilder& Inherit();

 private:
  TypeInfo& t_;
  Registry& r_;
};

class Registry {
 public:
  template <class T>
  TypeBuilder<T> Add(std::string name);
  // Registers T, letting it describe itself through `static void Describe(TypeBuilder<T>&)`.
  template <class T>
  void Register(std::string name) {
    // Takes the entry first and describes it afterwards, so the type can already be found by name
    // while Describe runs.
    auto b = Add<T>(std::move(name));
    T::Describe(b);
  }
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index t) const;
  // Looks for exactly T: a registered base or subclass is not a match, and null means T was never
  // added.
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }
  // Puts every process-wide field back to its value at registration, so build
  // the registry before anything writes one (the game builds it first thing).
  void ResetStatics() const;
  // Takes every process-wide field's value now; the returned call puts them
  // all back (a world of its own runs on copies and leaves the game's as it was).
  std::function<void()> SaveStatics() const;

 private:
  // Owns the entries, in order of registration. Each is allocated on its own so that growing this
  // vector leaves the TypeInfo pointers in components, calls and the two maps valid.
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// ---- value traits -------------------------------------------------------------

bool ParseInt(std::string_view s, int32_t& out);
bool ParseFloat(std::string_view s, float& out);
std::string LoadErr(const json::Node& n, const char* want);

template <>
struct FieldTraits<int32_t> {
  static std::string Print(const int32_t& v) { return std::to_string(v); }
  static bool Load(int32_t& v, const json::Node& n, RefResolver&, std::string& e) {
    // The JSON node must be marked integral, so 3.5 is refused rather than cut down to 3.
    if (!n.isNumber() || !n.integral) {
      e = LoadErr(n, "a whole number");
      return false;
    }
    // Past 32 bits the conversion is undefined.
    if (n.number < -2147483648.0 || n.number > 2147483647.0) {
      e = "a whole number past 32 bits";
      return false;
    }
    v = static_cast<int32_t>(n.number);
    return true;
  }
  static bool Parse(int32_t& v, std::string_view s, RefResolver&, std::string& e) {
    if (!ParseInt(s, v)) {
      e = "not a whole number: " + std::string(s);
      return false;
    }
    return true;
  }
};

template <>
struct FieldTraits<float> {
  static std::string Print(const float& v) { return FormatFloat(v); }
  static bool Load(float& v, const json::Node& n, RefResolver&, std::string& e) {
    if (!n.isNumber()) {
      e = LoadErr(n, "a number");
      return false;
    }
    // The bound lies just under the largest float, about 3.4028e38, so the cast below stays within
    // range.
    if (n.number < -3.4e38 || n.number > 3.4e38) {
      e = "a number too large for a float";
      return false;
    }
    v = static_cast<float>(n.number);
    return true;
  }
  static bool Parse(float& v, std::string_view s, RefResolver&, std::string& e) {
    if (!ParseFloat(s, v)) {
      e = "not a number: " + std::string(s);
      return false;
    }
    return true;
  }
};

template <>
struct FieldTraits<bool> {
  static std::string Print(const bool& v) { return v ? "true" : "false"; }
  static bool Load(bool& v, const json::Node& n, RefResolver&, std::string& e) {
    if (!n.isBool()) {
      e = LoadErr(n, "true or false");
      return false;
    }
    v = n.boolean;
    return true;
  }
  static bool Parse(bool& v, std::string_view s, RefResolver&, std::string& e) {
    // The console takes 1 and 0 as well as the words, while scene files must use a JSON true or
    // false. Case matters: "True" is an error.
    if (s == "true" || s == "1") v = true;
    else if (s == "false" || s == "0") v = false;
    else {
      e = "not true or false: " + std::string(s);
      return false;
    }
    return true;
  }
};

template <>
struct FieldTraits<std::string> {
  static std::string Print(const std::string& v) { return v; }
  static bool Load(std::string& v, const json::Node& n, RefResolver&, std::string& e) {
    if (!n.isString()) {
      e = LoadErr(n, "a text");
      return false;
    }
    v = n.text;
    return true;
  }
  // Takes the whole text as it is, spaces included, and cannot fail.
  static bool Parse(std::string& v, std::string_view s, RefResolver&, std::string&) {
    v = s;
    return true;
  }
};

bool LoadFloats(const json::Node& n, float* out, int minCount, int maxCount, std::string& e);
bool ParseFloats(std::string_view s, float* out, int minCount, int maxCount, std::string& e);

template <>
struct FieldTraits<Color> {
  static std::string Print(const Color& c) {
    return FormatFloat(c.r) + " " + FormatFloat(c.g) + " " + FormatFloat(c.b) + " " + FormatFloat(c.a);
  }
  static bool Load(Color& c, const json::Node& n, RefResolver&, std::string& e) {
    // Alpha starts at 1, so a colour may leave it out: [1, 0.5, 0] loads as 1, 0.5, 0, 1. The
    // field is assigned after the array was read in full, so bad input leaves the old colour.
    float f[4] = {1, 1, 1, 1};
    if (!LoadFloats(n, f, 3, 4, e)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
  }
  static bool Parse(Color& c, std::string_view s, RefResolver&, std::string& e) {
    float f[4] = {1, 1, 1, 1};
    if (!ParseFloats(s, f, 3, 4, e)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
  }
};

template <>
struct FieldTraits<Vec3> {
  static std::string Print(const Vec3& v) { return FormatFloat(v.x) + " " + FormatFloat(v.y) + " " + FormatFloat(v.z); }
  static bool Load(Vec3& v, const json::Node& n, RefResolver&, std::string& e) {
    float f[3] = {0, 0, 0};
    // Minimum and maximum are both 3: a vector with a component left out is an error, not filled
    // with zero.
    if (!LoadFloats(n, f, 3, 3, e)) return false;
    v = {f[0], f[1], f[2]};
    return true;
  }
  static bool Parse(Vec3& v, std::string_view s, RefResolver&, std::string& e) {
    float f[3] = {0, 0, 0};
    if (!ParseFloats(s, f, 3, 3, e)) return false;
    v = {f[0], f[1], f[2]};
    return true;
  }
};

template <>
struct FieldTraits<ObjRef> {
  // Its presence is what IsRefField looks for; the value is not read.
  static constexpr bool kIsRef = true;
  static std::string Print(const ObjRef& r) { return FormatRef(r.get(), r.everSet()); }
  static bool Load(ObjRef& r, const json::Node& n, RefResolver& res, std::string& e);
  static bool Parse(ObjRef& r, std::string_view s, RefResolver& res, std::string& e);
  static Object* Target(const ObjRef& r) { return r.get(); }
  // An empty reference is left alone and m is not asked about it. If m returns null, the reference
  // becomes empty.
  static void Remap(ObjRef& r, const std::function<Object*(Object*)>& m) {
    if (Object* o = r.get()) r = m(o);
  }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr bool kIsRef = true;
  static std::string Print(const Ref<T>& r) { return FormatRef(r.object(), r.get() != nullptr); }
  static bool Load(Ref<T>& r, const json::Node& n, RefResolver& res, std::string& e) {
    // Goes through a plain object reference first, so both kinds share one syntax and the same
    // errors; Bind then picks the component on the object found.
    ObjRef o;
    if (!FieldTraits<ObjRef>::Load(o, n, res, e)) return false;
    return Bind(r, o.get(), res, e, n.line);
  }
  static bool Parse(Ref<T>& r, std::string_view s, RefResolver& res, std::string& e) {
    ObjRef o;
    if (!FieldTraits<ObjRef>::Parse(o, s, res, e)) return false;
    return Bind(r, o.get(), res, e, 0);
  }
  static Object* Target(const Ref<T>& r) { return r.object(); }
  // Takes the first T on the mapped object. The reference ends up empty if m gives null or that
  // object has no T.
  static void Remap(Ref<T>& r, const std::function<Object*(Object*)>& m) {
    if (Object* o = r.object()) {
      Object* n = m(o);
      r = n ? n->template Get<T>() : nullptr;
    }
  }

 private:
  // A null object is a valid outcome here, from "none" or a JSON null, and clears the reference.
  // An object without a T is an error and leaves r unchanged.
  static bool Bind(Ref<T>& r, Object* o, RefResolver& res, std::string& e, int) {
    if (!o) {
      r = Ref<T>();
      return true;
    }
    T* c = o->template Get<T>();
    if (!c) {
      // The message uses the registered name; for a T that was never added it reads "has no such
      // component".
      const TypeInfo* ti = res.registry().template Find<T>();
      e = "object '" + o->name() + "' has no " + (ti ? ti->name : std::string("such")) + " component";
      return false;
    }
    r = Ref<T>(c);
    return true;
  }
};

template <>
struct FieldTraits<Hook> {
  // Prints the number of listeners, not the calls themselves.
  static std::string Print(const Hook& h) { return std::to_string(h.listeners.size()); }
  static bool Load(Hook& h, const json::Node& n, RefResolver& res, std::string& e);
  static bool Parse(Hook&, std::string_view, RefResolver&, std::string& e) {
    e = "hooks are set in scene files";
    return false;
  }
  // Listeners with no live target, among them those still waiting to be bound, keep their state.
  static void Remap(Hook& h, const std::function<Object*(Object*)>& m) {
    for (auto& l : h.listeners)
      if (Object* o = l.target.get()) l.target = m(o);
  }
};

bool LoadCall(Call& c, const json::Node& n, RefResolver& res, std::string& e);
std::string PrintCall(const Call& c);

template <>
struct FieldTraits<Call> {
  static std::string Print(const Call& c) { return PrintCall(c); }
  static bool Load(Call& c, const json::Node& n, RefResolver& res, std::string& e) {
    // Assigning an empty call also drops the bind token, so a binding deferred for the earlier
    // value does not fill this one in.
    if (n.isNull()) {
      c = Call();
      return true;
    }
    return LoadCall(c, n, res, e);
  }
  static bool Parse(Call&, std::string_view, RefResolver&, std::string& e) {
    e = "calls are bound in scene files";
    return false;
  }
  static void Remap(Call& c, const std::function<Object*(Object*)>& m) {
    if (Object* o = c.target.get()) c.target = m(o);
  }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static constexpr bool kIsArray = true;
  // Joins the elements with single spaces, so the numbers 1 and 2 print as "1 2"; an empty array
  // prints as an empty text.
  static std::string Print(const std::vector<E>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? " " : "") + FieldTraits<E>::Print(v[i]);
    return s;
  }
  static bool Load(std::vector<E>& v, const json::Node& n, RefResolver& res, std::string& e) {
    if (!n.isArray()) {
      e = LoadErr(n, "an array");
      return false;
    }
    // Built aside at its full size and moved in at the end. A bad element therefore leaves v as it
    // was, and element addresses, which a deferred call may hold, stay the same through the move.
    std::vector<E> out(n.items.size());
    for (size_t i = 0; i < n.items.size(); ++i)
      if (!FieldTraits<E>::Load(out[i], n.items[i], res, e)) {
        // Each level of nesting puts its own index in front, so a fault in the first item of the
        // third inner array reads "[2]: [0]: ...".
        e = "[" + std::to_string(i) + "]: " + e;
        return false;
      }
    v = std::move(out);
    return true;
  }
  static bool Parse(std::vector<E>&, std::string_view, RefResolver&, std::string& e) {
    e = "set one element: Type.field[i]";
    return false;
  }
};

// ---- builder implementation ---------------------------------------------------

namespace detail {
// Detected by substitution: the second template matches only if the traits declare kIsRef,
// otherwise this default of false applies. HasRemap works the same way on a call to Remap.
template <class F, class = void>
struct IsRefField : std::false_type {};
template <class F>
struct IsRefField<F, std::void_t<decltype(FieldTraits<F>::kIsRef)>> : std::true_type {};
template <class F, class = void>
struct HasRemap : std::false_type {};
template <class F>
struct HasRemap<F, std::void_t<decltype(FieldTraits<F>::Remap(std::declval<F&>(),
                                                              std::declval<const std::function<Object*(Object*)>&>()))>>
    : std::true_type {};
template <class F>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {
  using Elem = E;
};

// The function `at` gives the address of the value: inside the component for an instance field, or
// a fixed variable for a process-wide one. Everything below goes through it, so both kinds share
// this code. The const_casts are there because `at` takes a non-const component; the reading
// functions do not write through it.
template <class F>
void FillValueOps(FieldInfo& fi, std::function<F*(Component*)> at) {
  fi.print = [at](const Component* c) { return FieldTraits<F>::Print(*at(const_cast<Component*>(c))); };
  fi.load = [at](Component* c, const json::Node& n, RefResolver& r, std::string& e) {
    return FieldTraits<F>::Load(*at(c), n, r, e);
  };
  fi.parse = [at](Component* c, std::string_view s, RefResolver& r, std::string& e) {
    return FieldTraits<F>::Parse(*at(c), s, r, e);
  };
  // The answer for a field that is not an array; the vector branch further down replaces it.
  fi.length = [](const Component*) { return -1; };
  // A negative index asks about the field itself, zero and up about an array element. With three
  // references, index 2 gives the third, while index 3 gives null with isRef false. Null with
  // isRef true means a reference that is empty.
  fi.refAt = [at](const Component* c, int index, bool& isRef) -> Object* {
    isRef = false;
    if constexpr (IsRefField<F>::value) {
      isRef = index < 0;
      if (index < 0) return FieldTraits<F>::Target(*at(const_cast<Component*>(c)));
    } else if constexpr (IsVector<F>::value) {
      using E = typename IsVector<F>::Elem;
      if constexpr (IsRefField<E>::value) {
        auto& v = *at(const_cast<Component*>(c));
        isRef = index >= 0 && index < static_cast<int>(v.size());
        if (isRef) return FieldTraits<E>::Target(v[static_cast<size_t>(index)]);
      }
    }
    return nullptr;
  };
  if constexpr (IsVector<F>::value) {
    using E = typename IsVector<F>::Elem;
    fi.length = [at](const Component* c) { return static_cast<int>(at(const_cast<Component*>(c))->size()); };
    fi.printAt = [at](const Component* c, int i) {
      auto& v = *at(const_cast<Component*>(c));
      return FieldTraits<E>::Print(v[static_cast<size_t>(i)]);
    };
    fi.parseAt = [at](Component* c, int i, std::string_view s, RefResolver& r, std::string& e) {
      auto& v = *at(c);
      // Parses into a copy, so text that fails to parse leaves the element as it was.
      E value = v[static_cast<size_t>(i)];
      if (!FieldTraits<E>::Parse(value, s, r, e)) return false;
      v[static_cast<size_t>(i)] = std::move(value);
      return true;
    };
  }
  // Set for every field so callers need no test; for values that hold no references the body
  // compiles to nothing.
  fi.remap = [at](Component* c, const std::function<Object*(Object*)>& m) {
    if constexpr (HasRemap<F>::value) {
      FieldTraits<F>::Remap(*at(c), m);
    } else if constexpr (IsVector<F>::value) {
      using E = typename IsVector<F>::Elem;
      if constexpr (HasRemap<E>::value)
        for (auto& el : *at(c)) FieldTraits<E>::Remap(el, m);
    }
  };
}
}  // namespace detail

template <class T>
template <class F>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, F T::*member) {
  FieldInfo fi;
  fi.name = std::move(name);
  detail::FillValueOps<F>(fi, [member](Component* c) { return &(static_cast<T*>(c)->*member); });
  // Both components must be of type T or derived from it; the casts do not check.
  fi.copy = [member](Component* d, const Component* s) {
    static_cast<T*>(d)->*member = static_cast<const T*>(s)->*member;
  };
  t_.fields.push_back(std::move(fi));
  return *this;
}

template <class T>
template <class F>
TypeBuilder<T>& TypeBuilder<T>::Static(std::string name, F* var) {
  FieldInfo fi;
  fi.name = std::move(name);
  fi.isStatic = true;
  detail::FillValueOps<F>(fi, [var](Component*) { return var; });
  // The start value is read here, at registration. It is shared, so an inherited copy of this
  // field goes back to the same value.
  auto start = std::make_shared<F>(*var);
  fi.reset = [var, start] { *var = *start; };
  fi.save = [var]() -> std::function<void()> {
    // Taken when save is called, unlike the start value above, and owned by the returned closure,
    // so several saved states can exist side by side.
    auto held = std::make_shared<F>(*var);
    return [var, held] { *var = *held; };
  };
  t_.fields.push_back(std::move(fi));
  return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::Op(std::string name, void (T::*fn)()) {
  t_.ops.push_back(
      {std::move(name), OpInfo::Arg::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
  return *this;
}
template <class T>
TypeBuilder<T>& TypeBuilder<T>::Op(std::string name, void (T::*fn)(int32_t)) {
  t_.ops.push_back({std::move(name), OpInfo::Arg::Int, [fn](Component& c, const OpArg& a) {
                      // An argument of another kind, or none, calls the operation with 0 instead
                      // of failing.
                      const int32_t* v = std::get_if<int32_t>(&a);
                      (static_cast<T&>(c).*fn)(v ? *v : 0);
                    }});
  return *this;
}
template <class T>
TypeBuilder<T>& TypeBuilder<T>::Op(std::string name, void (T::*fn)(std::string)) {
  t_.ops.push_back({std::move(name), OpInfo::Arg::Text, [fn](Component& c, const OpArg& a) {
                      // As with numbers, a missing or different kind of argument becomes a
                      // default, here an empty text.
                      const std::string* v = std::get_if<std::string>(&a);
                      (static_cast<T&>(c).*fn)(v ? *v : std::string());
                    }});
  return *this;
}
template <class T>
TypeBuilder<T>& TypeBuilder<T>::Sequence(std::string name, Task (T::*fn)()) {
  t_.sequences.push_back({std::move(name), [fn](Component& c) { return (static_cast<T&>(c).*fn)(); }});
  return *this;
}
template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Inherit() {
  static_assert(std::is_base_of_v<B, T>);
  // B has to be registered before T: with no entry for it, nothing is added. What is copied is B's
  // lists as they are now, so later additions to B do not reach T.
  const TypeInfo* b = r_.template Find<B>();
  if (b) {
    // The copied closures cast to B, which holds for a T as well. They land after whatever T has
    // described so far, and lookups by name take the first match.
    t_.fields.insert(t_.fields.end(), b->fields.begin(), b->fields.end());
    t_.ops.insert(t_.ops.end(), b->ops.begin(), b->ops.end());
    t_.sequences.insert(t_.sequences.end(), b->sequences.begin(), b->sequences.end());
  }
  return *this;
}

template <class T>
TypeBuilder<T> Registry::Add(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  auto t = std::make_unique<TypeInfo>();
  t->name = name;
  t->cpp = std::type_index(typeid(T));
  // Without this test the `new T()` would not compile for abstract classes or those that need
  // constructor arguments; such types can still be registered and looked up.
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    t->create = [] { return std::unique_ptr<Component>(new T()); };
  // Per-frame work is opt-in: only types that override Update are updated.
  t->hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  // Taken before the move below, which leaves t empty.
  TypeInfo* raw = t.get();
  // Adding a name or class again points the map at the newer entry, while the older one stays in
  // types_ and is still visited by SaveStatics and ResetStatics.
  byName_[name] = raw;
  byType_[raw->cpp] = raw;
  types_.push_back(std::move(t));
  return TypeBuilder<T>(*raw, *this);
}

}  // namespace eng
