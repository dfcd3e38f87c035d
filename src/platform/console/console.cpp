#include "platform/console/console.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/engine/components.h"

namespace eng {

namespace {

// Words the console knows; those owned by other engine parts are added by them.
const char* const kExtensionCommands[] = {"drive", "bot", "screenshot", "ads"};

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

std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

// After the first `n` words of a line.
std::string_view RestAfter(std::string_view line, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n; ++k) {
    while (i < line.size() && line[i] == ' ') ++i;
    while (i < line.size() && line[i] != ' ') ++i;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  return line.substr(i);
}

struct Path {
  const TypeInfo* type = nullptr;
  const FieldInfo* field = nullptr;
  int index = -1;
  std::string part;
};

bool ParsePath(const Registry& reg, std::string_view p, Path& out, std::string& err) {
  auto dot = p.find('.');
  if (dot == std::string_view::npos) { err = "expected Type.field, got '" + std::string(p) + "'"; return false; }
  out.type = reg.Find(p.substr(0, dot));
  if (!out.type) { err = "unknown type '" + std::string(p.substr(0, dot)) + "'"; return false; }
  std::string_view rest = p.substr(dot + 1);
  size_t end = rest.find_first_of(".[");
  std::string_view fname = rest.substr(0, end);
  out.field = out.type->FindField(fname);
  if (!out.field) { err = "unknown field '" + std::string(fname) + "' of " + out.type->name; return false; }
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  if (!rest.empty() && rest[0] == '[') {
    auto close = rest.find(']');
    int32_t idx;
    if (close == std::string_view::npos || !ParseInt(rest.substr(1, close - 1), idx) || idx < 0) {
      err = "bad index in '" + std::string(p) + "'";
      return false;
    }
    out.index = idx;
    rest = rest.substr(close + 1);
  }
  if (!rest.empty()) {
    if (rest[0] != '.' || rest.size() < 2) { err = "bad path '" + std::string(p) + "'"; return false; }
    out.part = rest.substr(1);
  }
  return true;
}

// The component whose `enabled` a part names when an object carries several.
Component* SwitchableComponent(Object& o) {
  static const char* const kOrder[] = {"CarController", "Camera", "AudioSource", "Animation"};
  for (const char* n : kOrder)
    for (auto& c : o.components())
      if (c->type().name == n) return c.get();
  for (auto& c : o.components()) {
    const std::string& n = c->type().name;
    if (n.size() > 8 && n.compare(n.size() - 8, 8, "Collider") == 0) return c.get();
  }
  for (auto& c : o.components())
    if (c->type().name != "Rect" && c->type().name != "Canvas") return c.get();
  return nullptr;
}

bool ObjectPart(Object& o, const std::string& part, std::string& out, std::string& err) {
  if (part == "active") { out = o.activeInHierarchy() ? "true" : "false"; return true; }
  if (part == "name") { out = o.name(); return true; }
  if (part == "tag") { out = o.tag(); return true; }
  if (part == "position") { out = FieldTraits<Vec3>::Print(o.position()); return true; }
  if (part == "rotation") { out = FieldTraits<Vec3>::Print(o.rotation().EulerDegrees()); return true; }
  if (part == "enabled") {
    Component* c = SwitchableComponent(o);
    if (!c) { err = "'" + o.name() + "' has no component to switch"; return false; }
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

bool IsNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end && *end == 0 && std::isfinite(v);
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string_view StripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  return line;
}

Console::Console(World& w, DebugLog& log) : w_(w), log_(log), capture_(std::make_unique<LogCapture>(log)) {}
Console::~Console() = default;

void Console::AddCommand(const std::string& name, Handler h) { extra_[name] = std::move(h); }

void Console::Step(int frames) {
  for (int i = 0; i < frames && !quitRequested(); ++i) w_.Frame(dt_);
}

bool Console::RunFor(double seconds, bool real, std::string& err) {
  if (seconds < 0) { err = "a wait cannot be negative"; return false; }
  Time& t = w_.time();
  if (!real && t.timeScale <= 0 && seconds > 0) {
    err = "the time scale is " + FormatFloat(t.timeScale) + ": game time does not pass";
    return false;
  }
  double start = real ? t.realtime : t.time;
  // A bound, so a script can never hang: a day of frames.
  const uint64_t maxFrames = static_cast<uint64_t>(86400.0 / dt_) + 1;
  uint64_t n = 0;
  while ((real ? t.realtime : t.time) - start + 1e-6 < seconds && !quitRequested()) {
    if (++n > maxFrames) { err = "the wait did not end within a day of frames"; return false; }
    if (!real)
      if (std::string why = w_.pausedBecause(); !why.empty()) {
        err = "game time does not pass while " + why;
        return false;
      }
    w_.Frame(dt_);
  }
  return true;
}

bool Console::Run(std::string_view rawLine, std::string& out, std::string& err) {
  out.clear();
  err.clear();
  std::string line = Trim(StripComment(rawLine));
  if (line.empty()) return true;
  auto words = SplitWords(line);
  return Dispatch(words, line, out, err);
}

bool Console::Dispatch(const std::vector<std::string>& w, std::string_view line, std::string& out, std::string& err) {
  const std::string& cmd = w[0];
  auto need = [&](size_t lo, size_t hi) {
    if (w.size() - 1 < lo || w.size() - 1 > hi) {
      err = "usage: " + cmd + (lo == hi && lo == 0 ? " takes no arguments" : " takes " + std::to_string(lo) +
                                                                            (hi > lo ? "+" : "") + " argument(s)");
      return false;
    }
    return true;
  };
  if (cmd == "scene") return CmdScene(w, out, err);
  if (cmd == "step") {
    if (!need(0, 1)) return false;
    int32_t n = 1;
    if (w.size() == 2 && (!ParseInt(w[1], n) || n < 0)) { err = "step takes a frame count, not '" + w[1] + "'"; return false; }
    Step(n);
    return true;
  }
  if (cmd == "wait" || cmd == "wait-real") {
    if (!need(1, 1)) return false;
    float s;
    if (!ParseFloat(w[1], s)) { err = cmd + " takes seconds, not '" + w[1] + "'"; return false; }
    return RunFor(s, cmd == "wait-real", err);
  }
  if (cmd == "dt") {
    if (!need(1, 1)) return false;
    float s;
    float most = w_.time().maximumDeltaTime;
    if (!ParseFloat(w[1], s) || s <= 0 || s > most) {
      err = "dt takes seconds above 0 and at most " + FormatFloat(most) + " (the longest frame), not '" + w[1] + "'";
      return false;
    }
    dt_ = s;
    return true;
  }
  if (cmd == "call" || cmd == "start") {
    if (w.size() < 2) { err = "usage: " + cmd + " <Type>." + (cmd == "call" ? "<op> [arg]" : "<sequence>"); return false; }
    return CmdCall(w, RestAfter(line, 2), cmd == "start", err);
  }
  if (cmd == "get") {
    if (!need(1, 1)) return false;
    return CmdGet(w[1], out, err);
  }
  if (cmd == "set") {
    if (w.size() < 3) { err = "usage: set <Type>.<field> <value>"; return false; }
    return CmdSet(w[1], RestAfter(line, 2), err);
  }
  if (cmd == "pref") {
    if (!need(1, 2)) return false;
    PrefStore* p = w_.services().prefs;
    if (!p) { err = "no preference store"; return false; }
    if (w.size() == 2) {
      out = std::to_string(p->GetInt(w[1]));
      return true;
    }
    int32_t v;
    if (!ParseInt(w[2], v)) { err = "a preference is a 32-bit integer, not '" + w[2] + "'"; return false; }
    p->SetInt(w[1], v);
    return true;
  }
  if (cmd == "press") {
    if (w.size() < 2) { err = "usage: press <object name> | press <Type>.<op> [arg]"; return false; }
    return CmdPress(w, RestAfter(line, 1), err);
  }
  if (cmd == "active") {
    if (w.size() < 2) { err = "usage: active <object name|Type.field>"; return false; }
    return CmdActive(RestAfter(line, 1), out, err);
  }
  if (cmd == "contact") return CmdContact(w, err);
  if (cmd == "timescale") {
    if (!need(0, 0)) return false;
    out = FormatFloat(w_.time().timeScale);
    return true;
  }
  if (cmd == "mem") {
    // Not one of the design's words: resident memory in kB, for soak runs.
    if (!need(0, 0)) return false;
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    if (!(statm >> pages >> resident)) { err = "cannot read /proc/self/statm"; return false; }
    out = std::to_string(resident * (sysconf(_SC_PAGESIZE) / 1024));
    return true;
  }
  if (cmd == "log") {
    if (!need(0, 0)) return false;
    auto lines = capture_->Take();
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return true;
  }
  if (cmd == "expect") return CmdExpect(w, err);
  if (cmd == "echo") {
    out = std::string(RestAfter(line, 1));
    return true;
  }
  if (cmd == "quit") {
    if (!need(0, 0)) return false;
    quit_ = true;
    return true;
  }
  auto it = extra_.find(cmd);
  if (it != extra_.end()) {
    std::vector<std::string> args(w.begin() + 1, w.end());
    return it->second(args, out, err);
  }
  for (const char* name : kExtensionCommands)
    if (cmd == name) { err = cmd + ": not available yet"; return false; }
  err = "unknown command '" + cmd + "'";
  return false;
}

bool Console::CmdScene(const std::vector<std::string>& w, std::string& out, std::string& err) {
  if (w.size() == 1) {
    out = std::to_string(w_.activeScene());
    return true;
  }
  if (w.size() != 2) { err = "usage: scene [index|name]"; return false; }
  SceneSource* src = w_.sceneSource();
  if (!src) { err = "no scenes"; return false; }
  int32_t idx;
  if (!ParseInt(w[1], idx)) {
    idx = src->IndexOf(w[1]);
    if (idx < 0) { err = "no scene named '" + w[1] + "'"; return false; }
  }
  if (idx < 0 || idx >= src->Count()) { err = "no scene with build index " + w[1]; return false; }
  // As the game does: asked for during a frame, loaded at its end, started in the next.
  w_.LoadScene(idx);
  uint64_t loads = w_.loadsAttempted();
  w_.Frame(dt_);
  if (w_.loadsAttempted() == loads) {
    std::string why = w_.pausedBecause();
    err = "scene " + w[1] + (why.empty() ? " did not load" : " cannot load while " + why);
    return false;
  }
  if (!w_.lastLoadError().empty()) { err = w_.lastLoadError(); return false; }
  if (w_.activeScene() != idx) {
    err = "scene " + w[1] + " was replaced by scene " + std::to_string(w_.activeScene()) + " as it loaded";
    return false;
  }
  w_.Frame(dt_);
  return true;
}

bool Console::CmdGet(std::string_view path, std::string& out, std::string& err) {
  Path p;
  if (!ParsePath(w_.registry(), path, p, err)) return false;
  Component* inst = nullptr;
  if (!p.field->isStatic) {
    inst = w_.LiveInstance(*p.type);
    if (!inst) { err = "no " + p.type->name + " in the scene"; return false; }
  }
  if (p.index >= 0) {
    int len = p.field->length(inst);
    if (len < 0) { err = p.type->name + "." + p.field->name + " is not an array"; return false; }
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
  Object* o = p.field->refAt(inst, p.index, isRef);
  if (!isRef) { err = p.type->name + "." + p.field->name + " refers to no object"; return false; }
  if (!o) {
    if (p.part == "active") { out = "false"; return true; }
    err = p.type->name + "." + p.field->name + " is none";
    return false;
  }
  return ObjectPart(*o, p.part, out, err);
}

bool Console::CmdSet(std::string_view path, std::string_view value, std::string& err) {
  Path p;
  if (!ParsePath(w_.registry(), path, p, err)) return false;
  if (!p.part.empty()) { err = "set writes a field or an element of one: Type.field or Type.field[i]"; return false; }
  Component* inst = nullptr;
  if (!p.field->isStatic) {
    inst = w_.LiveInstance(*p.type);
    if (!inst) { err = "no " + p.type->name + " in the scene"; return false; }
  }
  NameResolver res(w_);
  std::string e;
  if (p.index >= 0) {
    int len = p.field->length(inst);
    if (len < 0 || !p.field->parseAt) { err = p.type->name + "." + p.field->name + " is not an array"; return false; }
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

bool Console::CmdCall(const std::vector<std::string>& w, std::string_view rest, bool sequence, std::string& err) {
  const std::string& target = w[1];
  auto dot = target.find('.');
  if (dot == std::string::npos) { err = "expected Type." + std::string(sequence ? "sequence" : "op"); return false; }
  const TypeInfo* t = w_.registry().Find(target.substr(0, dot));
  if (!t) { err = "unknown type '" + target.substr(0, dot) + "'"; return false; }
  std::string name = target.substr(dot + 1);
  Component* inst = w_.LiveInstance(*t);
  if (sequence) {
    if (!t->FindSequence(name)) { err = t->name + " has no sequence '" + name + "'"; return false; }
    if (!inst) { err = "no " + t->name + " in the scene"; return false; }
    if (!inst->object().activeInHierarchy()) { err = t->name + " is on an inactive object"; return false; }
    w_.StartSequence(*inst, name);
    return true;
  }
  const OpInfo* op = t->FindOp(name);
  if (!op) { err = t->name + " has no operation '" + name + "'"; return false; }
  if (!inst) { err = "no " + t->name + " in the scene"; return false; }
  OpArg arg;
  std::string a = Trim(rest);
  switch (op->arg) {
    case OpInfo::Arg::None:
      if (!a.empty()) { err = t->name + "." + name + " takes no argument"; return false; }
      break;
    case OpInfo::Arg::Int: {
      int32_t v;
      if (!ParseInt(a, v)) { err = t->name + "." + name + " takes a whole number, not '" + a + "'"; return false; }
      arg = v;
      break;
    }
    case OpInfo::Arg::Text: arg = a; break;
  }
  op->call(*inst, arg);
  return true;
}

bool Console::CmdPress(const std::vector<std::string>& w, std::string_view rest, std::string& err) {
  const std::string& first = w[1];
  auto dot = first.find('.');
  const TypeInfo* t = dot == std::string::npos ? nullptr : w_.registry().Find(first.substr(0, dot));
  if (t && t->FindOp(first.substr(dot + 1))) {
    const OpInfo* op = t->FindOp(first.substr(dot + 1));
    OpArg arg;
    std::string a = Trim(RestAfter(rest, 1));
    if (!a.empty()) {
      int32_t v;
      if (op->arg == OpInfo::Arg::Int) {
        if (!ParseInt(a, v)) { err = "'" + a + "' is not a whole number"; return false; }
        arg = v;
      } else {
        arg = a;
      }
    }
    const TypeInfo* bt = w_.registry().Find<Button>();
    bool hidden = false, unpressable = false;
    for (Component* c : w_.InstancesOf(*bt)) {
      auto* b = static_cast<Button*>(c);
      if (!b->onClick.Matches(t->name, op->name, arg)) continue;
      if (!b->object().activeInHierarchy() || !b->enabled()) { hidden = true; continue; }
      if (!b->pressable) { unpressable = true; continue; }
      b->Press();
      return true;
    }
    err = unpressable ? "the button for " + first + " is not pressable"
          : hidden    ? "the button for " + first + " is hidden"
                      : "no button is bound to " + first + (a.empty() ? "" : " " + a);
    return false;
  }
  std::string name = Trim(rest);
  Object* o = w_.FindAny(name);
  if (!o) { err = "no object named '" + name + "'"; return false; }
  auto* b = o->Get<Button>();
  if (!b) { err = "'" + name + "' is not a button"; return false; }
  if (!o->activeInHierarchy() || !b->enabled()) { err = "the button '" + name + "' is hidden"; return false; }
  if (!b->pressable) { err = "the button '" + name + "' is not pressable"; return false; }
  b->Press();
  return true;
}

bool Console::CmdActive(std::string_view what, std::string& out, std::string& err) {
  std::string name = Trim(what);
  if (Object* o = w_.FindAny(name)) {
    out = o->activeInHierarchy() ? "1" : "0";
    return true;
  }
  Path p;
  std::string perr;
  if (name.find('.') != std::string::npos && ParsePath(w_.registry(), name, p, perr)) {
    Component* inst = p.field->isStatic ? nullptr : w_.LiveInstance(*p.type);
    if (!p.field->isStatic && !inst) { err = "no " + p.type->name + " in the scene"; return false; }
    bool isRef = false;
    Object* o = p.field->refAt(inst, p.index, isRef);
    if (!isRef) { err = name + " refers to no object"; return false; }
    out = o && o->activeInHierarchy() ? "1" : "0";
    return true;
  }
  err = "no object named '" + name + "'";
  return false;
}

bool Console::CmdContact(const std::vector<std::string>& w, std::string& err) {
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
    if (!self) { err = "no object named '" + name + "'"; return false; }
  } else {
    self = w_.FindWithTag("Player");
    if (!self) { err = "no active object tagged \"Player\""; return false; }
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

bool Console::CmdExpect(const std::vector<std::string>& w, std::string& err) {
  static const char* const kOps[] = {"==", "!=", "<=", ">=", "<", ">", "contains"};
  size_t opAt = 0;
  for (size_t i = w.size(); i-- > 2;) {
    for (const char* op : kOps)
      if (w[i] == op) { opAt = i; break; }
    if (opAt) break;
  }
  if (!opAt || (w[opAt] != "contains" && opAt + 1 >= w.size())) {
    err = "usage: expect <command ...> <==|!=|<|<=|>|>=> <value> | expect <command ...> contains <text>";
    return false;
  }
  std::string sub, want;
  for (size_t i = 1; i < opAt; ++i) sub += (i > 1 ? " " : "") + w[i];
  for (size_t i = opAt + 1; i < w.size(); ++i) want += (i > opAt + 1 ? " " : "") + w[i];
  std::string got, e;
  if (!Run(sub, got, e)) { err = e; return false; }
  const std::string& op = w[opAt];
  bool held;
  if (op == "contains") {
    held = got.find(want) != std::string::npos;
  } else {
    double a, b;
    bool numeric = IsNumber(Trim(got), a) && IsNumber(want, b);
    int cmp;
    if (numeric) cmp = a < b ? -1 : (a > b ? 1 : 0);
    else { std::string g = Trim(got); cmp = g < want ? -1 : (g > want ? 1 : 0); }
    held = op == "==" ? cmp == 0 : op == "!=" ? cmp != 0 : op == "<" ? cmp < 0 : op == "<=" ? cmp <= 0
         : op == ">" ? cmp > 0 : cmp >= 0;
  }
  if (!held) {
    err = "expected " + sub + " " + op + " " + want + ", got '" + got + "'";
    return false;
  }
  return true;
}

int Console::RunScript(std::istream& in, const std::string& name, std::ostream& out, std::ostream& errOut) {
  std::string line;
  int lineNo = 0;
  while (!quitRequested() && std::getline(in, line)) {
    ++lineNo;
    std::string printed, err;
    bool ok;
    try {
      ok = Run(line, printed, err);
    } catch (const std::exception& ex) {
      ok = false;
      err = std::string("error while running: ") + ex.what();
    }
    if (!printed.empty()) out << printed << "\n" << std::flush;
    if (!ok) {
      errOut << name << ":" << lineNo << ": " << Trim(line) << ": " << err << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace eng
