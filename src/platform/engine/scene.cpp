/*
 * Turns JSON scene and prefab files into trees of Objects with their components, and caches the
 * parsed files between loads. SceneFiles holds the scene list from Open and makes a SceneBuilder
 * per load, which fetches documents through ParsedFiles. The builder creates objects and queues
 * their component data in pending_, then FillAll loads the fields, looking up ids through Resolve;
 * work put off with DeferBinding lands in the caller's list. ParsedFiles can read a coming scene
 * on a second thread, and joins it before touching the cache again, since the code takes no lock.
 * Open must run first.
 */
#include "platform/engine/scene.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "platform/engine/json.h"
#include "platform/engine/models.h"

namespace eng {

namespace {
// Counts nested includes, not children. The scene file is depth 0 and may include at depths 0 to
// 15, so sixteen files can nest and the seventeenth is refused. This is also what ends a file that
// includes itself.
constexpr int kMaxIncludeDepth = 16;
// Objects nest at most this deep; the walks over a tree stay shallow.
constexpr int kMaxTreeDepth = 100;
// Objects one scene may build: includes that fan out would otherwise grow
// without bound (eight files each including the next eight times).
constexpr size_t kMaxObjects = 100000;
// Positions in metres, rotations in degrees: anything past this is a typo.
constexpr float kMaxCoordinate = 100000;
}  // namespace

// Builds objects from parsed files in two passes: every object first (so that
// references may point forwards), then every component's fields.
class SceneBuilder : public RefResolver {
 public:
  // Keeps references to all its arguments, so they must outlive the builder. Make a new builder
  // for each load: pending_, scopes_ and parsed_ are not reset between builds.
  SceneBuilder(World& w, const std::string& dataDir, ParsedFiles& files, std::vector<std::shared_ptr<Object>>& out,
               std::vector<std::function<bool(std::string&)>>& bindings)
      : w_(w), dataDir_(dataDir), files_(files), out_(out), bindings_(bindings) {}

  // On failure, out_ and bindings_ keep what was built so far; the SceneFiles caller empties them.
  bool BuildScene(const std::string& rel, std::string& err) {
    const json::Node* doc = Load(rel, err);
    if (!doc) return false;
    const json::Node& root = *doc;
    if (!root.isObject()) return Fail(rel, root.line, "a scene file holds an object with \"objects\"", err);
    for (auto& [k, v] : root.members)
      if (k != "objects" && k != "name") return Fail(rel, v.line, "unknown key '" + k + "'", err);
    const json::Node* objs = root.find("objects");
    if (!objs || !objs->isArray()) return Fail(rel, root.line, "a scene needs an \"objects\" array", err);
    // One scope serves the whole file, so an id must be unique across all its object trees, not
    // just among siblings.
    Scope* scope = NewScope(nullptr, rel);
    for (auto& n : objs->items)
      if (!BuildObject(n, nullptr, scope, 0, err)) return false;
    return FillAll(err);
  }

  // The whole document is one object, with no "objects" array around it. That root goes into out_
  // before its children.
  bool BuildPrefab(const std::string& rel, std::string& err) {
    const json::Node* doc = Load(rel, err);
    if (!doc) return false;
    Scope* scope = NewScope(nullptr, rel);
    if (!BuildObject(*doc, nullptr, scope, 0, err)) return false;
    return FillAll(err);
  }

  // RefResolver
  Object* Resolve(std::string_view ref, std::string& e) override {
    // The first part of a reference is an id, the others are child names. "door/frame/handle"
    // finds the id "door", then its child "frame", then that one's child "handle". A slash at the
    // very end adds nothing.
    std::string_view head = ref, rest;
    if (auto slash = ref.find('/'); slash != std::string_view::npos) {
      head = ref.substr(0, slash);
      rest = ref.substr(slash + 1);
    }
    Object* o = nullptr;
    // Starts in the file that wrote the value and moves out to the files that include it. An inner
    // id hides the same id further out, and an includer cannot see ids declared inside what it
    // includes.
    for (Scope* s = current_; s && !o; s = s->parent) {
      auto it = s->ids.find(std::string(head));
      if (it != s->ids.end()) o = it->second;
    }
    if (!o) {
      e = "no object with id '" + std::string(head) + "'";
      return nullptr;
    }
    while (!rest.empty()) {
      std::string_view part = rest;
      if (auto slash = rest.find('/'); slash != std::string_view::npos) {
        part = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
      } else {
        rest = {};
      }
      Object* c = o->FindChild(part);
      if (!c) {
        e = "'" + o->name() + "' has no child '" + std::string(part) + "'";
        return nullptr;
      }
      o = c;
    }
    return o;
  }
  const Registry& registry() const override { return w_.registry(); }
  World* world() const override { return &w_; }
  void DeferBinding(std::function<bool(std::string&)> b) override {
    // Copied into the lambda, because pendingWhere_ changes with the next field and the list of
    // bindings outlives this builder.
    std::string where = pendingWhere_;
    bindings_.push_back([b = std::move(b), where](std::string& err) {
      if (b(err)) return true;
      err = where + ": " + err;
      return false;
    });
  }

 private:
  // Made per inclusion, not per file: a file included twice gets two scopes, so its ids do not
  // clash with themselves. parent is the scope of the including file, or null for the file being
  // loaded.
  struct Scope {
    Scope* parent;
    std::string file;
    std::map<std::string, Object*> ids;
  };
  struct Pending {
    Component* comp;
    const json::Node* node;  // the component node, or a single value for "set"
    const FieldInfo* field;  // set only for "set" overrides
    Scope* scope;
  };

  // The parsed file, kept until the build ends: the pending fields point into it.
  const json::Node* Load(const std::string& rel, std::string& err) {
    // Any ".." is refused, even inside a name such as "a..b.json". The ":0: " in the message
    // matters: BuildObject looks for it to report the error at the line of the "include" instead.
    if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos) {
      err = rel + ":0: a file is named by a path inside data/";
      return nullptr;
    }
    // A file included many times is read once; its objects are built each time.
    if (auto it = parsed_.find(rel); it != parsed_.end()) return it->second;
    std::shared_ptr<const json::Node> doc = files_.Get(dataDir_, rel, err);
    if (!doc) return nullptr;
    // Shares ownership of the tree, so the cache may drop the file during the build without
    // leaving the pointers in pending_ and parsed_ dangling.
    docs_.push_back(doc);
    return parsed_[rel] = doc.get();
  }

  Scope* NewScope(Scope* parent, std::string file) {
    // Each scope is allocated on its own because Scope::parent, Pending and current_ hold plain
    // pointers, which must survive growth of the vector.
    scopes_.push_back(std::make_unique<Scope>(Scope{parent, std::move(file), {}}));
    return scopes_.back().get();
  }

  static bool Fail(const std::string& file, int line, const std::string& what, std::string& err) {
    err = "data/" + file + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  bool ReadVec(const json::Node& n, Vec3& v, const std::string& file, std::string& err) {
    std::string e;
    float f[3];
    if (!LoadFloats(n, f, 3, 3, e)) return Fail(file, n.line, e, err);
    // Written as "not at most" so that NaN, which fails every comparison, is refused too. Exactly
    // 100000 passes. The message spells the limit out, so change it together with kMaxCoordinate.
    for (float x : f)
      if (!(std::fabs(x) <= kMaxCoordinate))
        return Fail(file, n.line, "a value out of range (" + FormatFloat(x) + "; at most 100000 either way)", err);
    v = {f[0], f[1], f[2]};
    return true;
  }

  // Builds one object and its children, leaving the result in lastBuilt_. depth grows with
  // includes alone; nesting of children is counted in treeDepth_. Component fields are only queued
  // here, since the ids they name may not exist yet.
  bool BuildObject(const json::Node& n, Object* parent, Scope* scope, int depth, std::string& err) {
    const std::string& file = scope->file;
    if (!n.isObject()) return Fail(file, n.line, "expected an object, found " + std::string(n.kindName()), err);
    // Use the stored tree so the pointers kept for pass two stay valid.
    const json::Node* inc = n.find("include");
    Object* o = nullptr;
    Scope* inner = scope;
    if (inc) {
      if (!inc->isString()) return Fail(file, inc->line, "\"include\" names a file", err);
      if (depth >= kMaxIncludeDepth) return Fail(file, inc->line, "includes nest too deep (a cycle?)", err);
      std::string e;
      const json::Node* incDoc = Load(inc->text, e);
      if (!incDoc) {
        // A missing include is reported where it is named.
        if (e.find(":0: ") != std::string::npos) return Fail(file, inc->line, "cannot open '" + inc->text + "'", err);
        // Other errors, such as a parse error, already name the included file and its own line, so
        // they pass through unchanged.
        err = e;
        return false;
      }
      const json::Node& doc = *incDoc;
      inner = NewScope(scope, inc->text);
      // The included root is attached straight to this parent, so an include adds no extra level
      // to the tree. The object built there is then changed by the keys of the including node.
      if (!BuildObject(doc, parent, inner, depth + 1, err)) return false;
      o = lastBuilt_;
    } else {
      // Checked only where an object is really created; an including node reuses the included root
      // and does not count twice.
      if (out_.size() >= kMaxObjects)
        return Fail(file, n.line,
                    "more than " + std::to_string(kMaxObjects) + " objects in one scene (includes that fan out?)", err);
      o = NewObject(parent);
    }
    lastBuilt_ = o;
    const json::Node* sets = nullptr;
    // Runs after the include is built, so a name, tag, active flag, position or rotation given
    // here replaces the included file's own.
    for (auto& [k, v] : n.members) {
      if (k == "include" || k == "components" || k == "children") continue;
      if (k == "name") {
        if (!v.isString()) return Fail(file, v.line, "\"name\" is a text", err);
        o->name_ = v.text;
      } else if (k == "tag") {
        if (!v.isString()) return Fail(file, v.line, "\"tag\" is a text", err);
        o->tag_ = v.text;
      } else if (k == "active") {
        if (!v.isBool()) return Fail(file, v.line, "\"active\" is true or false", err);
        o->activeSelf_ = v.boolean;
      } else if (k == "id") {
        if (!v.isString() || v.text.empty()) return Fail(file, v.line, "\"id\" is a text", err);
        if (scope->ids.count(v.text)) return Fail(file, v.line, "id '" + v.text + "' is used twice", err);
        // Registered in the including file's scope, not in inner. The same object can thus have
        // one id inside its file and another outside.
        scope->ids[v.text] = o;
      } else if (k == "position") {
        if (!ReadVec(v, o->localPos_, file, err)) return false;
      } else if (k == "rotation") {
        Vec3 e;
        if (!ReadVec(v, e, file, err)) return false;
        o->localRot_ = Quat::Euler(e);
      } else if (k == "set") {
        if (!inc) return Fail(file, v.line, "\"set\" goes with \"include\"", err);
        if (!v.isObject()) return Fail(file, v.line, "\"set\" maps \"Type.field\" to values", err);
        sets = &v;  // after "components", which may add what it sets
      } else {
        return Fail(file, v.line, "unknown key '" + k + "'", err);
      }
    }
    if (const json::Node* comps = n.find("components")) {
      if (!comps->isArray()) return Fail(file, comps->line, "\"components\" is an array", err);
      for (auto& cn : comps->items) {
        if (!cn.isObject()) return Fail(file, cn.line, "a component is an object with \"type\"", err);
        const json::Node* tn = cn.find("type");
        if (!tn || !tn->isString()) return Fail(file, cn.line, "a component needs \"type\"", err);
        const TypeInfo* t = w_.registry().Find(tn->text);
        if (!t || !t->create) return Fail(file, tn->line, "unknown component type '" + tn->text + "'", err);
        auto c = t->create();
        c->object_ = o;
        c->type_ = t;
        Component* raw = c.get();
        // The object now owns the component; raw stays usable in pending_ because out_ keeps the
        // object alive.
        o->components_.push_back(std::move(c));
        pending_.push_back({raw, &cn, nullptr, scope});
      }
    }
    if (sets) {
      for (auto& [path, val] : sets->members) {
        // Splits at the first dot: "Lamp.range" gives type "Lamp" and field "range". With no dot,
        // t is null and the next line returns before dot is used again.
        auto dot = path.find('.');
        const TypeInfo* t = dot == std::string::npos ? nullptr : w_.registry().Find(path.substr(0, dot));
        if (!t) return Fail(file, val.line, "\"set\" names Type.field, not '" + path + "'", err);
        Component* c = o->GetByType(*t);
        if (!c) return Fail(file, val.line, "'" + o->name_ + "' has no " + t->name + " component", err);
        const FieldInfo* f = t->FindField(path.substr(dot + 1));
        if (!f) return Fail(file, val.line, "unknown field '" + path.substr(dot + 1) + "' of " + t->name, err);
        if (f->isStatic) return Fail(file, val.line, path + " is process-wide, not set by scenes", err);
        // Queued after the included file's own components and sets, so FillAll loads this value
        // later and it wins. With nested includes the outermost "set" wins. Its scope is the
        // including file's, so references in it resolve among that file's ids.
        pending_.push_back({c, &val, f, scope});
      }
    }
    if (const json::Node* kids = n.find("children")) {
      if (!kids->isArray()) return Fail(file, kids->line, "\"children\" is an array", err);
      // treeDepth_ carries on through includes, so splitting a tree over files does not get round
      // the limit. An object 100 levels below a root can exist, but with no children; an empty
      // array is still accepted.
      if (!kids->items.empty() && treeDepth_ >= kMaxTreeDepth)
        return Fail(file, kids->line, "objects nest more than " + std::to_string(kMaxTreeDepth) + " deep", err);
      ++treeDepth_;
      for (auto& kn : kids->items)
        if (!BuildObject(kn, o, scope, depth, err)) return false;
      --treeDepth_;
    }
    // Building the children has overwritten lastBuilt_, and an including call reads it as soon as
    // this one returns.
    lastBuilt_ = o;
    return true;
  }

  // out_ owns the object, while parent_ and children_ are plain pointers. A parent is created
  // before its children and so comes before them in out_.
  Object* NewObject(Object* parent) {
    auto o = std::make_shared<Object>(w_, "Object");
    if (parent) {
      o->parent_ = parent;
      parent->children_.push_back(o.get());
    }
    out_.push_back(o);
    return o.get();
  }

  // Second pass, in the order of queueing, which is what lets "set" override. current_ tells
  // Resolve where to look up ids, and pendingWhere_ must be set before each load because the field
  // may call DeferBinding.
  bool FillAll(std::string& err) {
    for (auto& p : pending_) {
      current_ = p.scope;
      const std::string& file = p.scope->file;
      if (p.field) {
        std::string e;
        pendingWhere_ = "data/" + file + ":" + std::to_string(p.node->line);
        if (!p.field->load(p.comp, *p.node, *this, e)) return Fail(file, p.node->line, p.field->name + ": " + e, err);
        continue;
      }
      const TypeInfo& t = *p.comp->type_;
      for (auto& [k, v] : p.node->members) {
        // Already used in the first pass to create the component.
        if (k == "type") continue;
        if (k == "enabled") {
          if (!v.isBool()) return Fail(file, v.line, "\"enabled\" is true or false", err);
          p.comp->enabled_ = v.boolean;
          continue;
        }
        const FieldInfo* f = t.FindField(k);
        if (!f) return Fail(file, v.line, "unknown field '" + k + "' of " + t.name, err);
        if (f->isStatic) return Fail(file, v.line, t.name + "." + k + " is process-wide, not set by scenes", err);
        std::string e;
        pendingWhere_ = "data/" + file + ":" + std::to_string(v.line);
        if (!f->load(p.comp, v, *this, e)) return Fail(file, v.line, k + ": " + e, err);
      }
    }
    // Resolve finds ids only while a fill is running; with no current scope every lookup fails.
    current_ = nullptr;
    return true;
  }

  World& w_;
  const std::string& dataDir_;
  ParsedFiles& files_;
  std::vector<std::shared_ptr<Object>>& out_;
  std::vector<std::function<bool(std::string&)>>& bindings_;
  std::vector<std::shared_ptr<const json::Node>> docs_;
  // Plain pointers into trees that docs_ keeps alive.
  std::map<std::string, const json::Node*> parsed_;
  int treeDepth_ = 0;  // of the object being built
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<Pending> pending_;
  Scope* current_ = nullptr;
  Object* lastBuilt_ = nullptr;
  std::string pendingWhere_;
};

// The thread works on this object's members, and destroying a std::thread that is still joinable
// ends the program.
ParsedFiles::~ParsedFiles() { Wait(); }

void ParsedFiles::Wait() {
  if (ahead_.joinable()) ahead_.join();
}

std::shared_ptr<const json::Node> ParsedFiles::Get(const std::string& dataDir, const std::string& rel,
                                                   std::string& err) {
  // The read-ahead thread changes the same maps as Read, so it must be finished first. This can
  // block until the whole read-ahead is done.
  Wait();
  return Read(dataDir, rel, builds_, err);
}

// Drops files used in neither the last build nor a read-ahead for this one. When builds_ goes from
// 4 to 5, entries with usedIn below 4 go; those marked 4 or 5 stay.
void ParsedFiles::BeginBuild() {
  Wait();
  ++builds_;
  for (auto it = files_.begin(); it != files_.end();) {
    // Taken before Drop, which erases the entry and makes its iterator invalid.
    auto next = std::next(it);
    if (it->second.usedIn < builds_ - 1) Drop(it);
    it = next;
  }
}

// kept_, ages_ and files_ must change together. The entry goes last, as it holds the size and the
// list position the other two steps need.
void ParsedFiles::Drop(std::unordered_map<std::string, File>::iterator it) {
  kept_ -= it->second.size;
  ages_.erase(it->second.age);
  files_.erase(it);
}

// Reads the text from disk every time and saves only the parsing: a file edited since the last
// load differs in size or hash and is parsed again. Failures are not cached.
std::shared_ptr<const json::Node> ParsedFiles::Read(const std::string& dataDir, const std::string& rel, int build,
                                                    std::string& err) {
  const std::string shown = "data/" + rel;
  std::ifstream in(dataDir + "/" + rel, std::ios::binary);
  if (!in) {
    err = shown + ":0: cannot open the file";
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string text = std::move(ss).str();
  const std::string key = dataDir + "/" + rel;
  const size_t hash = std::hash<std::string>()(text);
  if (auto it = files_.find(key); it != files_.end()) {
    if (it->second.size == text.size() && it->second.hash == hash) {
      // splice moves the list node without invalidating the iterator stored in age.
      ages_.splice(ages_.begin(), ages_, it->second.age);
      // Never lowered: a file read ahead for build 6 stays marked 6 even if it is read again
      // during build 5.
      it->second.usedIn = std::max(it->second.usedIn, build);
      return it->second.doc;
    }
    Drop(it);
  }
  auto r = json::Parse(text, shown);
  ++parses_;
  if (!r.root) {
    err = r.error;
    return nullptr;
  }
  auto doc = std::make_shared<const json::Node>(std::move(*r.root));
  ages_.push_front(key);
  files_[key] = {doc, text.size(), hash, ages_.begin(), build};
  // Counts bytes of file text, not the size of the tree. The loop below always leaves one entry,
  // so the file just added stays even if it alone is over kKeptBytes.
  kept_ += text.size();
  // The least recently used go first; a build in progress holds its own.
  while (kept_ > kKeptBytes && ages_.size() > 1) Drop(files_.find(ages_.back()));
  return doc;
}

void ParsedFiles::ReadAhead(const std::string& dataDir, const std::string& rel, ModelFiles* files) {
  // An earlier read-ahead must end before its list is cleared, because its thread fills warm_.
  Wait();
  warm_.clear();
  aheadDone_ = false;
  // Strings are copied because the thread outlives this call; files is a bare pointer and must
  // stay valid until the thread ends. Marking entries with builds_ + 1 keeps them through the next
  // BeginBuild.
  auto read = [this, dataDir, rel, files, build = builds_ + 1] {
    // The file, then every file it names in an "include", each once; what
    // fails is left for the load to report.
    std::vector<std::string> todo{rel};
    std::set<std::string> seen{rel};
    std::set<std::string> named;
    std::function<void(const json::Node&)> names = [&](const json::Node& n) {
      if (n.isObject()) {
        if (const json::Node* inc = n.find("include"); inc && inc->isString() && seen.insert(inc->text).second)
          todo.push_back(inc->text);
        // What a renderer would read or draw for it: models, rims, textures, pictures.
        for (const char* field : {"model", "rim", "mainTexture", "picture"})
          if (const json::Node* f = n.find(field);
              f && f->isString() && !f->text.empty() && named.insert(f->text).second)
            warm_.push_back(f->text);
      }
      for (const json::Node& c : n.items) names(c);
      for (const auto& [k, c] : n.members) names(c);
    };
    while (!todo.empty()) {
      std::string next = std::move(todo.back());
      todo.pop_back();
      // The same path rule as SceneBuilder::Load, so nothing is read ahead that the build would
      // refuse.
      if (next.empty() || next[0] == '/' || next.find("..") != std::string::npos) continue;
      std::string err;
      if (auto doc = Read(dataDir, next, build, err)) names(*doc);
    }
    if (files)
      for (const std::string& name : warm_) files->Prepare(dataDir, name);
    std::reverse(warm_.begin(), warm_.end());  // taken from the back, in the order named
    // Set last: NextToWarm takes it to mean that warm_ is complete and in its final order.
    aheadDone_ = true;
  };
#ifdef __EMSCRIPTEN__
  // The page's few worker threads belong to the store: read now, in the loading screen's frame.
  read();
#else
  ahead_ = std::thread(read);
#endif
}

// Never waits for unfinished reading: it joins only once aheadDone_ is set. False means either
// "not ready yet" or "nothing left", so a caller can simply ask again later.
bool ParsedFiles::NextToWarm(std::string& name) {
  if (ahead_.joinable()) {
    if (!aheadDone_) return false;
    ahead_.join();
  }
  if (warm_.empty()) return false;
  name = std::move(warm_.back());
  warm_.pop_back();
  return true;
}

void SceneFiles::WarmOne(World& w) {
  std::string name;
  // The model service is checked first, so that no name is taken off the list when nothing can
  // warm it. At most one name is handled per call.
  if (w.services().models && parsed_.NextToWarm(name)) w.services().models->Warm(dataDir_, name);
}

// An index outside the list is ignored without an error, including the -1 that IndexOf gives for
// an unknown name.
void SceneFiles::ReadAhead(int index, ModelFiles* files) {
  if (index >= 0 && index < Count()) parsed_.ReadAhead(dataDir_, entries_[static_cast<size_t>(index)].file, files);
}

bool SceneFiles::Open(const std::string& dataDir, std::string& err) {
  dataDir_ = dataDir;
  entries_.clear();
  auto r = json::ParseFile(dataDir + "/scenes/build.json", "data/scenes/build.json");
  if (!r.root) {
    err = r.error;
    return false;
  }
  const json::Node* list = r.root->find("scenes");
  if (!list || !list->isArray()) {
    err = "data/scenes/build.json:" + std::to_string(r.root->line) + ": needs a \"scenes\" array";
    return false;
  }
  for (auto& e : list->items) {
    const json::Node* name = e.find("name");
    const json::Node* file = e.find("file");
    if (!name || !file || !name->isString() || !file->isString()) {
      err = "data/scenes/build.json:" + std::to_string(e.line) + ": each scene has a \"name\" and a \"file\"";
      return false;
    }
    // Entries keep the order of the array, and that position is the build index. A "file" of
    // "a.json" is stored as "scenes/a.json", relative to the data directory.
    entries_.push_back({name->text, "scenes/" + file->text});
  }
  return true;
}

// If a name is listed twice, the first entry is found.
int SceneFiles::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool SceneFiles::Build(World& w, int index, std::vector<std::shared_ptr<Object>>& out,
                       std::vector<std::function<bool(std::string&)>>& bindings, std::string& err) {
  if (index < 0 || index >= Count()) {
    err = "no scene with build index " + std::to_string(index);
    return false;
  }
  // Ages the cache once per scene load, and waits for a read-ahead still running. BuildFile skips
  // this, so loading a prefab does not push other files out by age.
  parsed_.BeginBuild();
  SceneBuilder b(w, dataDir_, parsed_, out, bindings);
  if (!b.BuildScene(entries_[static_cast<size_t>(index)].file, err) ||
      !CheckModels(out, dataDir_, w.services().models, err)) {
    // Empties the vectors completely, including anything the caller had in them before, so that no
    // half-built scene or binding to it remains.
    out.clear();
    bindings.clear();
    return false;
  }
  return true;
}

bool SceneFiles::BuildFile(World& w, const std::string& relPath, std::vector<std::shared_ptr<Object>>& out,
                           std::vector<std::function<bool(std::string&)>>& bindings, std::string& err) {
  SceneBuilder b(w, dataDir_, parsed_, out, bindings);
  // rfind from position 0 tests for a prefix: "scenes/a.json" is built as a scene, any other path
  // as a prefab with a single root.
  bool ok = relPath.rfind("scenes/", 0) == 0 ? b.BuildScene(relPath, err) : b.BuildPrefab(relPath, err);
  ok = ok && CheckModels(out, dataDir_, w.services().models, err);
  if (!ok) {
    out.clear();
    bindings.clear();
  }
  return ok;
}

}  // namespace eng
