/*
 * Turns scene JSON and console text into field values, prints values back as text, and looks up
 * the registered types. Loaders report failure by returning false with a message in the string
 * passed by reference, and the field traits in the header build on them. The most involved path is
 * a call: its type and operation are found by name, its argument is checked, and its target is
 * either resolved at once or left to a deferred binding that runs when the scene is built.
 * Invoking the call later finds the component again through the target object.
 */
#include "platform/engine/registry.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/world.h"

namespace eng {

// Narrows to float first, so the digits are the shortest for the float and not for the double. NaN
// loses its sign here, and negative zero prints as plain "0" through the zero test.
std::string FormatFloat(double v) {
  if (std::isnan(v)) return "nan";
  // Shortest text that reads back as the same float: 0.01f prints "0.01".
  float f = static_cast<float>(v);
  if (f == 0) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

// A destroyed object and a reference never set both arrive as null, so both print "none", the word
// the console parser accepts for clearing a reference.
std::string FormatRef(const Object* o, bool) {
  if (!o) return "none";
  return o->name() + (o->activeInHierarchy() ? ":active" : ":inactive");
}

// std::from_chars takes no leading plus, so one is stripped first. The end pointer must reach the
// end of the text, which turns down "12x" as well as "12 ".
bool ParseInt(std::string_view s, int32_t& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// Works like ParseInt, with one more test: std::from_chars accepts "inf" and "nan", and isfinite
// turns them away.
bool ParseFloat(std::string_view s, float& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty() && std::isfinite(out);
}

std::string LoadErr(const json::Node& n, const char* want) {
  return std::string("expected ") + want + ", found " + n.kindName();
}

// Writes just the elements present, so the caller's defaults stand for the rest: three numbers for
// a colour leave out[3] as it was. A bad element stops the loop after earlier ones were written,
// so callers pass a scratch array.
bool LoadFloats(const json::Node& n, float* out, int minCount, int maxCount, std::string& e) {
  int count = static_cast<int>(n.items.size());
  if (!n.isArray() || count < minCount || count > maxCount) {
    e = "expected an array of " + std::to_string(minCount) +
        (minCount == maxCount ? "" : " or " + std::to_string(maxCount)) + " numbers";
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!n.items[static_cast<size_t>(i)].isNumber()) {
      e = "expected numbers in the array";
      return false;
    }
    // Sizes, offsets and colours: past a million is a mistake, and past a float's range undefined.
    double d = n.items[static_cast<size_t>(i)].number;
    // Written as a negated "at most" so that NaN, which fails every comparison, is refused too.
    // Exactly 1000000 passes.
    if (!(std::fabs(d) <= 1e6)) {
      char shown[32];
      std::snprintf(shown, sizeof shown, "%g", d);
      e = std::string("a number out of range (") + shown + "; at most 1000000 either way)";
      return false;
    }
    out[i] = static_cast<float>(d);
  }
  return true;
}

// Splits on spaces alone, and runs of them count as one. "1 0  0.5" with limits 3 and 4 stores
// three numbers and leaves out[3] to the caller's default.
bool ParseFloats(std::string_view s, float* out, int minCount, int maxCount, std::string& e) {
  int count = 0;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    size_t j = s.find(' ', i);
    if (j == std::string_view::npos) j = s.size();
    // The count is tested before out[count] is touched, which keeps a surplus number from being
    // written past the caller's array.
    if (count >= maxCount || !ParseFloat(s.substr(i, j - i), out[count])) {
      e = "expected " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " numbers: " + std::string(s);
      return false;
    }
    ++count;
    i = j;
  }
  if (count < minCount) {
    e = "expected " + std::to_string(minCount) + " numbers: " + std::string(s);
    return false;
  }
  return true;
}

bool FieldTraits<ObjRef>::Load(ObjRef& r, const json::Node& n, RefResolver& res, std::string& e) {
  if (n.isNull()) {
    r = ObjRef();
    return true;
  }
  if (!n.isString() || n.text.empty() || n.text[0] != '#') {
    e = "expected a reference \"#id\" or null, found " + std::string(n.kindName());
    return false;
  }
  // The resolver gets the id without its '#', and must fill e itself when it returns null, since
  // nothing is added here.
  Object* o = res.Resolve(std::string_view(n.text).substr(1), e);
  if (!o) return false;
  r = ObjRef(o);
  return true;
}

bool FieldTraits<ObjRef>::Parse(ObjRef& r, std::string_view s, RefResolver& res, std::string& e) {
  if (s == "none") {
    r = ObjRef();
    return true;
  }
  Object* o = res.Resolve(s, e);
  if (!o) return false;
  r = ObjRef(o);
  return true;
}

// Checks run from the outside in: shape, keys, type, operation, argument, target. The argument can
// be checked only once the operation is known, because that decides whether a number, a text or
// nothing is expected.
bool LoadCall(Call& c, const json::Node& n, RefResolver& res, std::string& e) {
  if (!n.isObject()) {
    e = LoadErr(n, "an object {\"call\": \"Type.op\", ...}");
    return false;
  }
  const json::Node* call = n.find("call");
  if (!call || !call->isString()) {
    e = "a call needs \"call\": \"Type.op\"";
    return false;
  }
  // An unknown key is an error, so a misspelt "target" cannot quietly turn into a call bound to
  // the live instance.
  for (auto& [k, v] : n.members)
    if (k != "call" && k != "target" && k != "arg") {
      e = "unknown key '" + k + "' in a call";
      return false;
    }
  auto dot = call->text.find('.');
  if (dot == std::string::npos) {
    e = "a call names Type.op, not '" + call->text + "'";
    return false;
  }
  std::string typeName = call->text.substr(0, dot), opName = call->text.substr(dot + 1);
  c.target = ObjRef();
  // Dropping the token cancels a binding still pending from an earlier value of this field.
  c.bindToken.reset();
  c.type = res.registry().Find(typeName);
  if (!c.type) {
    e = "unknown type '" + typeName + "'";
    return false;
  }
  c.op = c.type->FindOp(opName);
  if (!c.op) {
    e = "'" + typeName + "' has no operation '" + opName + "'";
    return false;
  }
  const json::Node* arg = n.find("arg");
  c.arg = std::monostate{};
  if (c.op->arg == OpInfo::Arg::Int) {
    if (!arg || !arg->isNumber() || !arg->integral) {
      e = call->text + " takes a whole-number \"arg\"";
      return false;
    }
    c.arg = static_cast<int32_t>(arg->number);
  } else if (c.op->arg == OpInfo::Arg::Text) {
    if (!arg || !arg->isString()) {
      e = call->text + " takes a text \"arg\"";
      return false;
    }
    c.arg = arg->text;
  } else if (arg) {
    e = call->text + " takes no argument";
    return false;
  }
  if (const json::Node* t = n.find("target")) {
    if (!FieldTraits<ObjRef>::Load(c.target, *t, res, e)) return false;
    if (!c.target->GetByType(*c.type)) {
      e = "target '" + c.target->name() + "' has no " + typeName + " component";
      return false;
    }
  } else {
    // Bound once the scene is in place: the live instance of the type.
    World* w = res.world();
    if (!w) {
      e = call->text + " needs a \"target\" here";
      return false;
    }
    // The deferred closure keeps the address of c, so the Call has to stay where it is until the
    // binding runs. The weak token must be tested before self is used, as the Call may be gone by
    // then.
    Call* self = &c;
    const TypeInfo* type = c.type;
    c.bindToken = std::make_shared<int>(0);
    std::weak_ptr<const void> token = c.bindToken;
    res.DeferBinding([self, token, type, w, name = call->text](std::string& err) {
      // A later value for the same field (an include's "set") replaced this one.
      if (token.expired()) return true;
      self->bindToken.reset();
      Component* inst = w->LiveInstance(*type);
      if (!inst) {
        err = name + ": no " + type->name + " in the scene to call";
        return false;
      }
      self->target = ObjRef(&inst->object());
      return true;
    });
  }
  return true;
}

// Gives "Type.op", followed by the argument if there is one: an operation holding the number 3
// prints as "Type.op 3". The target is not shown.
std::string PrintCall(const Call& c) {
  if (!c.type || !c.op) return "none";
  std::string s = c.type->name + "." + c.op->name;
  if (auto* i = std::get_if<int32_t>(&c.arg)) s += " " + std::to_string(*i);
  if (auto* t = std::get_if<std::string>(&c.arg)) s += " " + *t;
  return s;
}

// Looks the component up afresh on each call, so nothing dangles when the object is destroyed. The
// lookup matches the exact registered type, which the unchecked cast inside op->call relies on.
bool Call::Invoke() const {
  Object* o = target.get();
  if (!o || !op || !type) return false;
  Component* c = o->GetByType(*type);
  if (!c) return false;
  op->call(*c, arg);
  return true;
}

// An empty argument in the query matches whatever the call holds; otherwise both kind and value
// must agree, so the number 1 does not match the text "1".
bool Call::Matches(std::string_view typeName, std::string_view opName, const OpArg& a) const {
  if (!type || !op || type->name != typeName || op->name != opName) return false;
  if (std::holds_alternative<std::monostate>(a)) return true;
  return a == arg;
}

bool FieldTraits<Hook>::Load(Hook& h, const json::Node& n, RefResolver& res, std::string& e) {
  if (!n.isArray()) {
    e = LoadErr(n, "an array of calls");
    return false;
  }
  Hook out;
  // Sized once before loading, because LoadCall may defer a closure holding a listener's address.
  // Moving the vector below hands over its buffer and keeps those addresses. On failure h is
  // untouched, and the tokens die with out, so bindings already deferred do nothing.
  out.listeners.resize(n.items.size());
  for (size_t i = 0; i < n.items.size(); ++i)
    if (!LoadCall(out.listeners[i], n.items[i], res, e)) return false;
  h = std::move(out);
  return true;
}

// The first match wins, so where names repeat, the order of registration decides. The pointer
// leads into the vector and is good only until fields are added.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const OpInfo* TypeInfo::FindOp(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}
const SeqInfo* TypeInfo::FindSequence(std::string_view n) const {
  for (auto& s : sequences)
    if (s.name == n) return &s;
  return nullptr;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}
const TypeInfo* Registry::Find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

// Fields of component instances have no save function and are skipped. A process-wide field
// inherited by another type is held twice with the same value, so restoring it twice changes
// nothing.
std::function<void()> Registry::SaveStatics() const {
  std::vector<std::function<void()>> back;
  for (auto& t : types_)
    for (auto& f : t->fields)
      if (f.save) back.push_back(f.save());
  return [back = std::move(back)] {
    for (auto& b : back) b();
  };
}

void Registry::ResetStatics() const {
  for (auto& t : types_)
    for (auto& f : t->fields)
      if (f.reset) f.reset();
}

}  // namespace eng
