// The console's commands on objects, fields and operations: get, set, call,
// start, press, active, contact.
#include <string>

#include "platform/console/console.h"
#include "platform/engine/components.h"

namespace eng {

namespace {

// Lets the field parsers that CmdSet calls turn an object's name into the object. A name that
// finds nothing gives null and a reason in `e`, which CmdSet puts after the field's name.
class NameResolver : public RefResolver {
 public:
  explicit NameResolver(World& w) : w_(w) {}
  Object* Resolve(std::string_view ref, std::string& e) override {
    Object* o = w_.FindAny(ref);
    if (!o) e = "no object named '" + std::string(ref) + "'";
    return o;
  }
  const Registry& registry() const override { return w_.registry(); }

 private:
  World& w_;
};

// What ParsePath fills in. `Spawner.points[2].position` gives type Spawner, field points, index 2
// and part "position"; without brackets index stays -1, without a tail part stays empty. After a
// failed parse it may be half filled.
struct Path {
  const TypeInfo* type = nullptr;
  const FieldInfo* field = nullptr;
  int index = -1;
  std::string part;
};

// Checks the spelling and the names, not the scene: whether the field is an array, and whether the
// index is inside it, is left to the callers, which have the instance.
bool ParsePath(const Registry& reg, std::string_view p, Path& out, std::string& err) {
  auto dot = p.find('.');
  if (dot == std::string_view::npos) {
    err = "expected Type.field, got '" + std::string(p) + "'";
    return false;
  }
  out.type = reg.Find(p.substr(0, dot));
  if (!out.type) {
    err = "unknown type '" + std::string(p.substr(0, dot)) + "'";
    return false;
  }
  std::string_view rest = p.substr(dot + 1);
  size_t end = rest.find_first_of(".[");
  std::string_view fname = rest.substr(0, end);
  out.field = out.type->FindField(fname);
  if (!out.field) {
    err = "unknown field '" + std::string(fname) + "' of " + out.type->name;
    return false;
  }
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  if (!rest.empty() && rest[0] == '[') {
    auto close = rest.find(']');
    int32_t idx;
    // For "[12]" close is 3, so substr(1, 2) yields "12". The npos test has to come first, and a
    // negative number is refused because -1 stands for no index.
    if (close == std::string_view::npos || !ParseInt(rest.substr(1, close - 1), idx) || idx < 0) {
      err = "bad index in '" + std::string(p) + "'";
      return false;
    }
    out.index = idx;
    rest = rest.substr(close + 1);
  }
  if (!rest.empty()) {
    if (rest[0] != '.' || rest.size() < 2) {
      err = "bad path '" + std::string(p) + "'";
      return false;
    }
    out.part = rest.substr(1);
  }
  return true;
}

// The component whose `enabled` a part names when an object carries several.
Component* SwitchableComponent(Object& o) {
  // The order of this list decides, not the order of the components: an object holding an
  // AudioSource and then a Camera gives the Camera.
  static const char* const kOrder[] = {"CarController", "Camera", "AudioSource", "Animation"};
  for (const char* n : kOrder)
    for (auto& c : o.components())
      if (c->type().name == n) return c.get();
  for (auto& c : o.components()) {
    const std::string& n = c->type().name;
    // Longer than 8 keeps `size() - 8` from wrapping and leaves out a type named just "Collider";
    // BoxCollider, 11 long, is compared from position 3.
    if (n.size() > 8 && n.compare(n.size() - 8, 8, "Collider") == 0) return c.get();
  }
  for (auto& c : o.components())
    if (c->type().name != "Rect" && c->type().name != "Canvas") return c.get();
  return nullptr;
}

// Reads one part of the object a path refers to. The fixed words are tried before component
// fields, so a field called `tag` or `position` is hidden by the object's own.
bool ObjectPart(Object& o, const std::string& part, std::string& out, std::string& err) {
  if (part == "active") {
    out = o.activeInHierarchy() ? "true" : "false";
    return true;
  }
  if (part == "name") {
    out = o.name();
    return true;
  }
  if (part == "tag") {
    out = o.tag();
    return true;
  }
  if (part == "position") {
    out = FieldTraits<Vec3>::Print(o.position());
    return true;
  }
  if (part == "rotation") {
    out = FieldTraits<Vec3>::Print(o.rotation().EulerDegrees());
    return true;
  }
  if (part == "enabled") {
    Component* c = SwitchableComponent(o);
    if (!c) {
      err = "'" + o.name() + "' has no component to switch";
      return false;
    }
    out = c->enabled() ? "true" : "false";
    return true;
  }
  for (auto& c : o.components())
    if (const FieldInfo* f = c->type().FindField(part)) {
      out = f->print(c.get());
      return true;
    }
  err = "'" + o.name() + "' has nothing called '" + part + "'";
  return false;
}

}  // namespace

bool Console::CmdGet(std::string_view path, std::string& out, std::string& err) {
  Path p;
  if (!ParsePath(w_.registry(), path, p, err)) return false;
  Component* inst = nullptr;
  // A static field belongs to the type, so it can be read with no such component in the scene;
  // `inst` then stays null in the calls below.
  if (!p.field->isStatic) {
    inst = w_.LiveInstance(*p.type);
    if (!inst) {
      err = "no " + p.type->name + " in the scene";
      return false;
    }
  }
  if (p.index >= 0) {
    // A negative length marks a field that is no array, and is tested before the range so that the
    // reason fits. With 3 elements, index 3 is the first refused.
    int len = p.field->length(inst);
    if (len < 0) {
      err = p.type->name + "." + p.field->name + " is not an array";
      return false;
    }
    if (p.index >= len) {
      err = p.type->name + "." + p.field->name + " has " + std::to_string(len) + " elements";
      return false;
    }
  }
  if (p.part.empty()) {
    out = p.index >= 0 ? p.field->printAt(inst, p.index) : p.field->print(inst);
    return true;
  }
  bool isRef = false;
  // `isRef` tells whether the field can refer to an object at all, so a null `o` past that check
  // means a reference that is none.
  Object* o = p.field->refAt(inst, p.index, isRef);
  if (!isRef) {
    err = p.type->name + "." + p.field->name + " refers to no object";
    return false;
  }
  if (!o) {
    // A reference to nothing counts as inactive; the other parts have no such answer and fail.
    if (p.part == "active") {
      out = "false";
      return true;
    }
    err = p.type->name + "." + p.field->name + " is none";
    return false;
  }
  return ObjectPart(*o, p.part, out, err);
}

bool Console::CmdSet(std::string_view path, std::string_view value, std::string& err) {
  Path p;
  if (!ParsePath(w_.registry(), path, p, err)) return false;
  if (!p.part.empty()) {
    err = "set writes a field or an element of one: Type.field or Type.field[i]";
    return false;
  }
  Component* inst = nullptr;
  if (!p.field->isStatic) {
    inst = w_.LiveInstance(*p.type);
    if (!inst) {
      err = "no " + p.type->name + " in the scene";
      return false;
    }
  }
  NameResolver res(w_);
  std::string e;
  if (p.index >= 0) {
    int len = p.field->length(inst);
    if (len < 0 || !p.field->parseAt) {
      err = p.type->name + "." + p.field->name + " is not an array";
      return false;
    }
    if (p.index >= len) {
      err = p.type->name + "." + p.field->name + " has " + std::to_string(len) + " elements";
      return false;
    }
    if (!p.field->parseAt(inst, p.index, value, res, e)) {
      err = p.type->name + "." + p.field->name + "[" + std::to_string(p.index) + "]: " + e;
      return false;
    }
    return true;
  }
  if (!p.field->parse(inst, value, res, e)) {
    err = p.type->name + "." + p.field->name + ": " + e;
    return false;
  }
  return true;
}

// Serves two commands: with `sequence` it starts a named sequence, without it it runs an operation
// at once. It reads args[0] unchecked, so the command's row must ask for at least one argument.
bool Console::CmdCall(const Line& l, bool sequence, std::string& err) {
  const std::string& target = l.args[0];
  std::string_view rest = l.After(1);
  auto dot = target.find('.');
  if (dot == std::string::npos) {
    err = "expected Type." + std::string(sequence ? "sequence" : "op");
    return false;
  }
  const TypeInfo* t = w_.registry().Find(target.substr(0, dot));
  if (!t) {
    err = "unknown type '" + target.substr(0, dot) + "'";
    return false;
  }
  std::string name = target.substr(dot + 1);
  // Looked up before the name is checked but tested after, so a misspelt name is reported as such
  // even when the scene has no instance.
  Component* inst = w_.LiveInstance(*t);
  if (sequence) {
    if (!t->FindSequence(name)) {
      err = t->name + " has no sequence '" + name + "'";
      return false;
    }
    if (!inst) {
      err = "no " + t->name + " in the scene";
      return false;
    }
    if (!inst->object().activeInHierarchy()) {
      err = t->name + " is on an inactive object";
      return false;
    }
    w_.StartSequence(*inst, name);
    return true;
  }
  const OpInfo* op = t->FindOp(name);
  if (!op) {
    err = t->name + " has no operation '" + name + "'";
    return false;
  }
  if (!inst) {
    err = "no " + t->name + " in the scene";
    return false;
  }
  OpArg arg;
  std::string a = TrimSpace(rest);
  switch (op->arg) {
    case OpInfo::Arg::None:
      if (!a.empty()) {
        err = t->name + "." + name + " takes no argument";
        return false;
      }
      break;
    case OpInfo::Arg::Int: {
      int32_t v;
      if (!ParseInt(a, v)) {
        err = t->name + "." + name + " takes a whole number, not '" + a + "'";
        return false;
      }
      arg = v;
      break;
    }
    case OpInfo::Arg::Text: arg = a; break;
  }
  op->call(*inst, arg);
  return true;
}

// Takes two forms. `Type.op` with an optional argument finds a button by what it is bound to;
// otherwise the whole line is an object's name, spaces and dots included. The first form needs
// both the type and the operation to exist, so "Lv.2" is taken as a name when there is no type Lv.
bool Console::CmdPress(const Line& l, std::string& err) {
  const std::string& first = l.args[0];
  std::string_view rest = l.text;
  auto dot = first.find('.');
  const TypeInfo* t = dot == std::string::npos ? nullptr : w_.registry().Find(first.substr(0, dot));
  if (t && t->FindOp(first.substr(dot + 1))) {
    const OpInfo* op = t->FindOp(first.substr(dot + 1));
    OpArg arg;
    std::string a = TrimSpace(l.After(1));
    if (!a.empty()) {
      int32_t v;
      if (op->arg == OpInfo::Arg::Int) {
        if (!ParseInt(a, v)) {
          err = "'" + a + "' is not a whole number";
          return false;
        }
        arg = v;
      } else {
        arg = a;
      }
    }
    const TypeInfo* bt = w_.registry().Find<Button>();
    // Several buttons may be bound to the same operation, so one that can't be pressed is noted
    // and the search goes on. The flags matter when the loop presses none: of a hidden and an
    // unpressable one, the reason names the unpressable.
    bool hidden = false, unpressable = false;
    for (Component* c : w_.InstancesOf(*bt)) {
      auto* b = static_cast<Button*>(c);
      if (!b->onClick.Matches(t->name, op->name, arg)) continue;
      if (!b->object().activeInHierarchy() || !b->enabled()) {
        hidden = true;
        continue;
      }
      if (!b->pressable) {
        unpressable = true;
        continue;
      }
      b->Press();
      return true;
    }
    err = unpressable ? "the button for " + first + " is not pressable"
          : hidden    ? "the button for " + first + " is hidden"
                      : "no button is bound to " + first + (a.empty() ? "" : " " + a);
    return false;
  }
  std::string name = TrimSpace(rest);
  Object* o = w_.FindAny(name);
  if (!o) {
    err = "no object named '" + name + "'";
    return false;
  }
  auto* b = o->Get<Button>();
  if (!b) {
    err = "'" + name + "' is not a button";
    return false;
  }
  if (!o->activeInHierarchy() || !b->enabled()) {
    err = "the button '" + name + "' is hidden";
    return false;
  }
  if (!b->pressable) {
    err = "the button '" + name + "' is not pressable";
    return false;
  }
  // Press tests the same conditions but merely returns false; testing them above gives each its
  // own reason, and the result here needs no check.
  b->Press();
  return true;
}

// Tries the whole text as an object's name first, then as a field path, so an object with a dot in
// its name wins over a path. Prints 1 or 0, where `get` on a reference's `active` prints true or
// false.
bool Console::CmdActive(std::string_view what, std::string& out, std::string& err) {
  std::string name = TrimSpace(what);
  if (Object* o = w_.FindAny(name)) {
    out = o->activeInHierarchy() ? "1" : "0";
    return true;
  }
  Path p;
  std::string perr;
  if (name.find('.') != std::string::npos && ParsePath(w_.registry(), name, p, perr)) {
    Component* inst = p.field->isStatic ? nullptr : w_.LiveInstance(*p.type);
    if (!p.field->isStatic && !inst) {
      err = "no " + p.type->name + " in the scene";
      return false;
    }
    bool isRef = false;
    Object* o = p.field->refAt(inst, p.index, isRef);
    if (!isRef) {
      err = name + " refers to no object";
      return false;
    }
    out = o && o->activeInHierarchy() ? "1" : "0";
    return true;
  }
  err = "no object named '" + name + "'";
  return false;
}

bool Console::CmdContact(const Line& l, std::string& err) {
  // As the words of the whole line: w[0] is the command.
  std::vector<std::string> w{"contact"};
  // `contact enter Cone on Big Gate` becomes w[1] enter, w[2] Cone, w[3] on, and the name starts
  // at w[4]. Four words, an `on` with no name, are refused below.
  w.insert(w.end(), l.args.begin(), l.args.end());
  if (w.size() != 3 && !(w.size() >= 5 && w[3] == "on")) {
    err = "usage: contact <enter|begin|stay|end> <tag> [on <object name>]";
    return false;
  }
  const std::string& kind = w[1];
  if (kind != "enter" && kind != "begin" && kind != "stay" && kind != "end") {
    err = "contact kind is enter, begin, stay or end, not '" + kind + "'";
    return false;
  }
  Object* self = nullptr;
  if (w.size() >= 5) {
    std::string name;
    for (size_t i = 4; i < w.size(); ++i) name += (i > 4 ? " " : "") + w[i];
    self = w_.FindAny(name);
    if (!self) {
      err = "no object named '" + name + "'";
      return false;
    }
  } else {
    self = w_.FindWithTag("Player");
    if (!self) {
      err = "no active object tagged \"Player\"";
      return false;
    }
  }
  // The other side: an active object of the scene with that tag, so that a
  // callback reading its position or components sees the real one; else a bare
  // stand-in with that tag, kept so callbacks may hold on to it.
  Object* other = w_.FindWithTag(w[2]);
  if (other == self) other = nullptr;
  if (!other) {
    std::erase_if(contactOthers_, [](const std::shared_ptr<Object>& o) { return o->destroyed(); });
    for (auto& o : contactOthers_)
      if (o->tag() == w[2]) other = o.get();
  }
  if (!other) {
    auto made = std::make_shared<Object>(w_, w[2]);
    made->SetTag(w[2]);
    contactOthers_.push_back(made);
    other = made.get();
  }
  using C = World::Contact;
  // Enter is the trigger kind and begin the collision kind; stay and end do not say which they
  // follow, so both callbacks are sent, collision first.
  if (kind == "enter") w_.SendContact(C::TriggerEnter, *self, *other);
  else if (kind == "begin") w_.SendContact(C::CollisionEnter, *self, *other);
  else if (kind == "stay") {
    w_.SendContact(C::CollisionStay, *self, *other);
    w_.SendContact(C::TriggerStay, *self, *other);
  } else {
    w_.SendContact(C::CollisionExit, *self, *other);
    w_.SendContact(C::TriggerExit, *self, *other);
  }
  return true;
}

}  // namespace eng
