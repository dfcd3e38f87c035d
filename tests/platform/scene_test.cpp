// Scene files and scene loads: fields of every kind, includes, objects that
// survive loads, copies of templates, and broken files that name file and
// line and leave the running scene as it was.
#include "platform/engine/scene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/json.h"
#include "platform/engine/models.h"
#include "support/fixtures.h"
#include "support/test_types.h"

using testing_support::MiniWorld;
using testing_support::Probe;
using testing_support::ProbeEvents;
using testing_support::SceneData;

namespace {

// The starting scene of many tests here. "Other" refers to "Keeper" by its id, carries the tag
// used to find it again, and is turned so that the place of its child shows whether the parent's
// rotation is applied.
const char* kScene0 = R"({ "name": "First", "objects": [
  { "name": "Keeper", "id": "keep", "components": [ { "type": "Probe" } ] },
  { "name": "Other", "id": "other", "tag": "Finish", "position": [1, 2, 3], "rotation": [0, 90, 0],
    "components": [ { "type": "Probe", "target": "#keep" } ],
    "children": [ { "name": "Kid", "position": [0, 0, 1] } ] }
] })";

const char* kScene2 = R"({ "objects": [
  { "name": "New", "components": [ { "type": "Probe", "label": "fresh" } ] }
] })";

// ProbeEvents is one list shared by all probes, with entries written as "object:event", so the
// object's name has to be part of the text that is counted.
int Count(const std::string& e) {
  auto& ev = ProbeEvents();
  return static_cast<int>(std::count(ev.begin(), ev.end(), e));
}

// LoadScene returns no result, so a frame is run and the outcome is read from the world
// afterwards. Success needs both an empty error and the new active index. Tests that want the
// error straight from the call use LoadSceneNow.
bool Load(MiniWorld& m, int index, std::string& err) {
  m.world().LoadScene(index);
  m.Frames(1);
  err = m.world().lastLoadError();
  return err.empty() && m.world().activeScene() == index;
}

}  // namespace

TEST(Scene, LoadBuildsObjectsWithTheirPoses) {
  SceneData data({"First"});
  data.Scene(0, kScene0);
  MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  EXPECT_EQ(m.world().activeScene(), 0);
  eng::Object* other = m.world().FindWithTag("Finish");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->name(), "Other");
  eng::Object* kid = other->FindChild("Kid");
  ASSERT_NE(kid, nullptr);
  EXPECT_EQ(kid->parent(), other);
  // Turned 90 degrees about Y, the child's local +Z lies along world +X.
  eng::Vec3 p = kid->position();
  // The parent stands at (1, 2, 3) and the child's local (0, 0, 1) is turned into (1, 0, 0), which
  // adds up to (2, 2, 3). Without the rotation it would be (1, 2, 4).
  EXPECT_NEAR(p.x, 2, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 3, 1e-5);
  EXPECT_EQ(other->Get<Probe>()->target.get(), m.world().Find("Keeper"));
}

TEST(Scene, LoadKeepsSurvivorsAndRebuildsTheRest) {
  SceneData data({"First", "MainMenu", "Second"});
  data.Scene(0, kScene0);
  data.Scene(2, kScene2);
  MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  m.Frames(1);
  eng::Object* keeper = m.world().Find("Keeper");
  ASSERT_NE(keeper, nullptr);
  m.world().DontDestroyOnLoad(*keeper);
  auto& kp = *keeper->Get<Probe>();
  // Started before the load and left unfinished, so that its second step, counted after the 60
  // frames below, can show that the sequence lived through the scene change.
  kp.StartSequence(kp.Steps(), "Steps");
  // An ObjRef turns false once its object is destroyed, so it can be asked after the load, where a
  // plain pointer would dangle.
  eng::ObjRef oldOther(m.world().Find("Other"));

  ASSERT_TRUE(Load(m, 2, err)) << err;
  EXPECT_EQ(m.world().Find("Keeper"), keeper) << "the survivor is the same object";
  EXPECT_FALSE(oldOther) << "the rest of the old scene is gone";
  // The two counts belong together: the object left behind is told of its end exactly once, and
  // the survivor not at all.
  EXPECT_EQ(Count("Other:OnDestroy"), 1);
  EXPECT_EQ(Count("Keeper:OnDestroy"), 0);
  ASSERT_NE(m.world().Find("New"), nullptr);
  EXPECT_EQ(m.world().Find("New")->Get<Probe>()->label, "fresh");
  m.Frames(60);
  EXPECT_EQ(Count("Keeper:step2"), 1) << "a survivor's sequences go on across the load";
  EXPECT_EQ(Count("New:Start"), 1);

  ASSERT_TRUE(Load(m, 0, err)) << err;
  // "Other" was destroyed by the first load and built afresh by this one, so a single tagged
  // object means that nothing was left over or built twice.
  EXPECT_EQ(m.world().FindAllWithTag("Finish").size(), 1u);
  EXPECT_EQ(m.world().Find("New"), nullptr);
  std::vector<eng::Object*> keepers;
  // Find returns a single object, so the two objects of the same name have to be counted by
  // walking the whole list.
  for (auto& o : m.world().objects())
    if (o->name() == "Keeper") keepers.push_back(o.get());
  EXPECT_EQ(keepers.size(), 2u) << "the scene builds its own Keeper beside the survivor";
}

TEST(Scene, LoadsByNameAndRefusesUnknownNames) {
  SceneData data({"First", "MainMenu"});
  data.Scene(1, kScene2);
  MiniWorld m(data.path());
  eng::LogCapture cap(m.log);
  // A name stands for its place in the build list: "MainMenu" is second there, hence index 1 and
  // the file written for scene 1.
  m.world().LoadScene("MainMenu");
  m.Frames(1);
  EXPECT_EQ(m.world().activeScene(), 1);
  // An unknown name is reported in the log and not by the call, and the scene that was active
  // stays active.
  m.world().LoadScene("Nowhere");
  m.Frames(1);
  EXPECT_EQ(m.world().activeScene(), 1);
  ASSERT_FALSE(cap.lines().empty());
  EXPECT_EQ(cap.lines().back(), "Scene 'Nowhere' is not in the build list");
}

TEST(Scene, FieldsOfEveryKindLoad) {
  SceneData data({"S"});
  // The same "#label" means different things by the field that holds it: in "items" it is the
  // object, in "text" the Text component on that object. "#label/Sub" goes from the id to a child
  // by the child's name.
  data.Scene(0, R"({ "objects": [
    { "name": "Label", "id": "label", "components": [ { "type": "Text", "text": "hi" } ],
      "children": [ { "name": "Sub", "components": [ { "type": "Probe" } ] } ] },
    { "name": "P", "components": [ { "type": "Probe", "count": -7, "speed": 2.5, "flag": false,
        "label": "x y", "tint": [0.5, 0.25, 1], "offset": [1, 2, 3], "target": null, "text": "#label",
        "items": ["#label", null], "numbers": [3, 1, 4],
        "onDone": { "call": "Probe.Add", "target": "#label/Sub", "arg": 5 } } ] }
  ] })");
  MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  Probe* p = m.world().Find("P")->Get<Probe>();
  EXPECT_EQ(p->count, -7);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->label, "x y");
  // Three numbers are enough for a colour; the missing alpha becomes 1.
  EXPECT_EQ(p->tint, (eng::Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(p->offset, (eng::Vec3{1, 2, 3}));
  EXPECT_FALSE(p->target);
  EXPECT_EQ(p->text->text, "hi");
  ASSERT_EQ(p->items.size(), 2u);
  EXPECT_EQ(p->items[0].get(), m.world().Find("Label"));
  // A null in a list keeps its place as an empty reference, so the positions of the other elements
  // do not shift.
  EXPECT_FALSE(p->items[1]);
  EXPECT_EQ(p->numbers, (std::vector<int32_t>{3, 1, 4}));
  // Invoke has to find its operation and its target: Add with the argument 5 raises the count of
  // the probe on "Sub" from 0 to 5.
  EXPECT_TRUE(p->onDone.Invoke());
  EXPECT_EQ(m.world().Find("Sub")->Get<Probe>()->count, 5);
}

TEST(Scene, IncludesBuildPrefabsThatTheSceneAdjusts) {
  SceneData data({"S"});
  data.Write("prefabs/car.json", R"({ "name": "Car", "tag": "Player", "components": [ { "type": "Probe", "count": 1 } ],
    "children": [ { "name": "Wheel", "id": "wheel" } ] })");
  // The including object may rename, move and extend what the prefab builds. "set" reaches fields
  // of the prefab's own components and also of "Quiet", which this same entry adds, so the added
  // components must exist by the time the values are set.
  data.Scene(0, R"({ "objects": [
    { "name": "Target", "id": "t" },
    { "include": "prefabs/car.json", "id": "car", "name": "Car A", "position": [5, 0, 0],
      "set": { "Probe.count": 9, "Probe.target": "#t", "Quiet.value": 4 },
      "components": [ { "type": "Quiet" } ],
      "children": [ { "name": "Extra" } ] },
    { "include": "prefabs/car.json", "name": "Car B", "active": false },
    { "name": "Watcher", "components": [ { "type": "Probe", "items": ["#car", "#car/Wheel"] } ] }
  ] })");
  MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  eng::Object* a = m.world().Find("Car A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), "Player");
  EXPECT_EQ(a->position(), (eng::Vec3{5, 0, 0}));
  EXPECT_EQ(a->Get<Probe>()->count, 9);
  EXPECT_EQ(a->Get<Probe>()->target.get(), m.world().Find("Target"));
  ASSERT_NE(a->Get<testing_support::Quiet>(), nullptr);
  EXPECT_EQ(a->Get<testing_support::Quiet>()->value, 4);
  EXPECT_NE(a->FindChild("Wheel"), nullptr);
  EXPECT_NE(a->FindChild("Extra"), nullptr);
  // "Car B" is switched off by its include, and FindAny also finds inactive objects.
  eng::Object* b = m.world().FindAny("Car B");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(b->Get<Probe>()->count, 1) << "each include is its own copy";
  Probe* w = m.world().Find("Watcher")->Get<Probe>();
  // The id was given by the scene and not by the prefab, yet it leads to the root of the included
  // tree, and the path after it walks to a child that came from the prefab's file.
  EXPECT_EQ(w->items[0].get(), a);
  EXPECT_EQ(w->items[1].get(), a->FindChild("Wheel"));
}

// A scene's files are parsed once and kept: loading it again parses nothing,
// a file changed in place (to the same length) is parsed again, and a scene
// read ahead of its load is parsed, with what it includes, before it is built.
TEST(Scene, FilesAreParsedOnceUntilTheyChange) {
  SceneData data({"S", "T"});
  // Every count written through this helper has one digit, so changing 1 to 7 leaves the file's
  // length as it was, and its size alone cannot reveal the change.
  auto prefab = [&](const char* file, int count) {
    data.Write(file,
               R"({ "name": "P", "components": [ { "type": "Probe", "count": )" + std::to_string(count) + " } ] }");
  };
  prefab("prefabs/p.json", 1);
  data.Write("prefabs/q.json", R"({ "name": "P", "components": [ { "type": "Probe", "count": 2 } ],
    "children": [ { "name": "Sign", "components": [ { "type": "Image", "picture": "star" } ] } ] })");
  data.Scene(0, R"({ "objects": [ { "include": "prefabs/p.json" } ] })");
  data.Scene(1, R"({ "objects": [ { "include": "prefabs/p.json" }, { "include": "prefabs/q.json", "name": "Q" } ] })");
  MiniWorld m(data.path());
  auto* files = dynamic_cast<eng::SceneFiles*>(m.world().sceneSource());
  ASSERT_NE(files, nullptr);
  eng::ParsedFiles& parsed = files->parsed();
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  // One parse for the scene's file and one for the prefab.
  EXPECT_EQ(parsed.parses(), 2u);
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  EXPECT_EQ(parsed.parses(), 2u) << "the same files again";

  prefab("prefabs/p.json", 7);
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  // Only the prefab was written again, so the count goes from 2 to 3 and the scene's own file is
  // not parsed anew.
  EXPECT_EQ(parsed.parses(), 3u);
  EXPECT_EQ(m.world().Find("P")->Get<Probe>()->count, 7) << "the file as it is now";

  // Stands in for the part that prepares models and pictures, noting each name it is given. The
  // list has no lock: the test reads it only after the Get below has waited for the reader.
  struct Renderer : eng::ModelFiles {
    std::vector<std::string> prepared;  // on the reader's thread
    bool Check(const std::string&, const std::string&, std::string&) override { return true; }
    void Prepare(const std::string&, const std::string& name) override { prepared.push_back(name); }
  } renderer;
  m.world().servicesForSetup().models = &renderer;
  m.world().ReadAheadScene(1);
  ASSERT_NE(parsed.Get(data.path(), "prefabs/p.json", err), nullptr) << err;  // waits for the reader
  // The renderer is declared after the world and so is destroyed before it. The pointer is taken
  // back here, so the world is not left holding a dangling one.
  m.world().servicesForSetup().models = nullptr;
  EXPECT_EQ(renderer.prepared, std::vector<std::string>{"star"}) << "its pictures drawn there too";
  // Three parses so far, plus scenes/1.json and prefabs/q.json. prefabs/p.json is unchanged since
  // its last parse and adds nothing.
  EXPECT_EQ(parsed.parses(), 5u) << "the scene and the prefab only it includes";
  std::string name;
  // Each name is handed out once: the first call gives "star", and the next returns false because
  // nothing is left to prepare.
  ASSERT_TRUE(parsed.NextToWarm(name)) << "what it draws, for the loading screen's frames to get ready";
  EXPECT_EQ(name, "star");
  EXPECT_FALSE(parsed.NextToWarm(name));
  ASSERT_TRUE(m.world().LoadSceneNow(1, err)) << err;
  EXPECT_EQ(parsed.parses(), 5u) << "built from what was read ahead";
  EXPECT_EQ(m.world().Find("Q")->Get<Probe>()->count, 2);

  // Only the scene left and the one entered are kept: S, unused for two builds, goes.
  ASSERT_TRUE(m.world().LoadSceneNow(1, err)) << err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  // The two builds of T in a row pushed S out, so its file is parsed a sixth time. The prefab
  // p.json is included by T as well, was therefore in use all along, and is not parsed again.
  EXPECT_EQ(parsed.parses(), 6u) << "S parsed again, its prefab kept";
}

TEST(Scene, ButtonCallsWithoutATargetBindToTheLiveInstance) {
  SceneData data({"S"});
  // The button names no target, and two objects have a Probe. The inactive one comes first in the
  // file, so merely taking the first match would call the wrong one.
  data.Scene(0, R"({ "objects": [
    { "name": "Sleeping", "active": false, "components": [ { "type": "Probe" } ] },
    { "name": "Awake", "components": [ { "type": "Probe" } ] },
    { "name": "Btn", "components": [ { "type": "Button", "onClick": { "call": "Probe.Add", "arg": 2 } } ] }
  ] })");
  MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  EXPECT_TRUE(m.world().Find("Btn")->Get<eng::Button>()->Press());
  EXPECT_EQ(m.world().Find("Awake")->Get<Probe>()->count, 2);
  EXPECT_EQ(m.world().FindAny("Sleeping")->Get<Probe>()->count, 0);
}

TEST(Scene, InstantiateRemapsInnerReferences) {
  SceneData data({"S"});
  // The template holds each sort of reference that a copy has to deal with: to its own child, to a
  // component on that child, to itself, to an object outside, and as the target of two calls.
  data.Scene(0, R"({ "objects": [
    { "name": "Outside", "id": "out" },
    { "name": "Template", "id": "tmpl", "active": false, "position": [0, 0, 10],
      "components": [ { "type": "Probe", "target": "#tmpl/Inner", "text": "#tmpl/Inner",
                        "items": ["#tmpl/Inner", "#out", "#tmpl"], "onDone": { "call": "Probe.Bump", "target": "#tmpl" } },
                      { "type": "Button", "onClick": { "call": "Probe.Bump", "target": "#tmpl" } } ],
      "children": [ { "name": "Inner", "components": [ { "type": "Text", "text": "inner" } ] } ] }
  ] })");
  MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  eng::Object* tmpl = m.world().FindAny("Template");
  eng::Object& copy = m.world().Instantiate(*tmpl);
  EXPECT_NE(&copy, tmpl);
  EXPECT_FALSE(copy.activeSelf()) << "a copy starts as its template is";
  copy.SetActive(true);
  eng::Object* inner = copy.FindChild("Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(inner, tmpl->FindChild("Inner"));
  Probe* p = copy.Get<Probe>();
  EXPECT_EQ(p->target.get(), inner);
  // A reference to a component is carried over to the same component on the copied child, not just
  // to the child object.
  EXPECT_EQ(p->text.get(), inner->Get<eng::Text>());
  EXPECT_EQ(p->items[0].get(), inner);
  EXPECT_EQ(p->items[1].get(), m.world().Find("Outside")) << "references out of the template stay";
  EXPECT_EQ(p->items[2].get(), &copy);
  EXPECT_EQ(copy.position(), (eng::Vec3{0, 0, 10}));
  // The button's call and onDone each run Bump once, which makes the 2 checked on the copy. Had
  // either still pointed at the template, the template's count would no longer be 0.
  copy.Get<eng::Button>()->Press();
  p->onDone.Invoke();
  EXPECT_EQ(p->count, 2) << "calls on the template now call the copy";
  EXPECT_EQ(tmpl->Get<Probe>()->count, 0);
  // Copies under a parent keep the template's local pose there.
  eng::Object& holder = m.world().CreateObject("Holder");
  holder.SetPosition({100, 0, 0});
  eng::Object& second = m.world().Instantiate(*tmpl, &holder);
  EXPECT_EQ(second.parent(), &holder);
  // The template's own (0, 0, 10) is read as a local position under the holder at (100, 0, 0),
  // which gives (100, 0, 10) in the world.
  EXPECT_EQ(second.position(), (eng::Vec3{100, 0, 10}));
}

// ---- broken files --------------------------------------------------------------

struct Broken {
  // Also becomes the name of the test, with every character other than a letter or digit turned
  // into an underscore. Two descriptions must therefore still differ after that change, as gtest
  // wants unique names.
  const char* what;
  const char* scene;     // scenes/1.json
  const char* prefab;    // prefabs/p.json, or nullptr
  const char* expected;  // the whole error; "..." at the end: its start
};

bool SameError(const std::string& got, const std::string& want) {
  // An expected text ending in "..." is compared without those three characters and only with the
  // start of the error. This serves the JSON parser's message, whose tail is left open here; all
  // other errors must match in full.
  if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0)
    return got.compare(0, want.size() - 3, want, 0, want.size() - 3) == 0;
  return got == want;
}

class BrokenScene : public testing::TestWithParam<Broken> {};

TEST_P(BrokenScene, NamesFileAndLineAndKeepsTheOldScene) {
  const Broken& b = GetParam();
  SceneData data({"First", "Broken"});
  data.Scene(0, kScene0);
  data.Scene(1, b.scene);
  if (b.prefab) data.Write("prefabs/p.json", b.prefab);
  MiniWorld m(data.path());
  std::string err;
  ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
  // A frame lets the old scene settle before its objects are counted and the event list is
  // emptied. Whatever appears in the list after that comes from the failed load.
  m.Frames(1);
  size_t objects = m.world().objects().size();
  ProbeEvents().clear();

  EXPECT_FALSE(Load(m, 1, err));
  // A false Load alone could also mean that the scene was simply not entered, so the exact message
  // pins down the reason. EXPECT_PRED2 prints both texts when they differ.
  EXPECT_PRED2(SameError, err, b.expected);
  EXPECT_EQ(m.world().activeScene(), 0);
  EXPECT_EQ(m.world().objects().size(), objects) << "no half-built scene";
  EXPECT_NE(m.world().Find("Other"), nullptr);
  EXPECT_TRUE(ProbeEvents().empty()) << "nothing of the old scene was disabled or destroyed";
  // The console reports it the same way, and the old scene still runs.
  std::string out;
  EXPECT_FALSE(m.TryRun("scene 1", out, err));
  EXPECT_PRED2(SameError, err, b.expected);
  // One more frame after the refusal would carry out a load that was still waiting, and the active
  // scene must be the old one even then.
  m.Frames(1);
  EXPECT_EQ(m.world().activeScene(), 0);
  // Direct loads say the same.
  EXPECT_FALSE(m.world().LoadSceneNow(1, err));
  EXPECT_PRED2(SameError, err, b.expected);
}

// The expected line is where the offending key or value stands, not where its object begins, which
// is why the faulty entries are spread over several lines. The file named is the one that holds
// the fault: a bad value inside the prefab blames prefabs/p.json, while a bad "set" on the same
// prefab blames the scene. Paths start at "data/", without the temporary folder in front.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenScene,
    testing::Values(
        Broken{"bad JSON", "{ \"objects\": [\n  { \"name\": \"A\",\n    \"tag\": }\n] }\n", nullptr,
               "data/scenes/1.json:3: parse error at line 3, column 12: syntax error while parsing value..."},
        Broken{"unknown type",
               "{ \"objects\": [\n  { \"name\": \"A\",\n    \"components\": [\n      { \"type\": \"Nope\" } ] }\n] }\n",
               nullptr, "data/scenes/1.json:4: unknown component type 'Nope'"},
        Broken{"unknown field",
               "{ \"objects\": [\n  { \"name\": \"A\", \"components\": [ { \"type\": \"Probe\",\n      \"cuont\": 3 } "
               "] }\n] }\n",
               nullptr, "data/scenes/1.json:3: unknown field 'cuont' of Probe"},
        Broken{"unknown key of an object", "{ \"objects\": [\n  { \"name\": \"A\",\n    \"colour\": 3 }\n] }\n",
               nullptr, "data/scenes/1.json:3: unknown key 'colour'"},
        Broken{"a reference to nothing",
               "{ \"objects\": [\n  { \"name\": \"A\", \"components\": [ { \"type\": \"Probe\",\n\n      \"target\": "
               "\"#ghost\" } ] }\n] }\n",
               nullptr, "data/scenes/1.json:4: target: no object with id 'ghost'"},
        Broken{"a child that is not there",
               "{ \"objects\": [\n  { \"name\": \"A\", \"id\": \"a\", \"components\": [ { \"type\": \"Probe\",\n      "
               "\"target\": \"#a/Nope\" } ] }\n] }\n",
               nullptr, "data/scenes/1.json:3: target: 'A' has no child 'Nope'"},
        Broken{"a value of the wrong type",
               "{ \"objects\": [\n  { \"name\": \"A\", \"components\": [ { \"type\": \"Probe\",\n      \"count\": "
               "\"ten\" } ] }\n] }\n",
               nullptr, "data/scenes/1.json:3: count: expected a whole number, found a text"},
        Broken{"a fraction for a whole number",
               "{ \"objects\": [\n  { \"name\": \"A\", \"components\": [ { \"type\": \"Probe\", \"count\": 1.5 } ] "
               "}\n] }\n",
               nullptr, "data/scenes/1.json:2: count: expected a whole number, found a number"},
        Broken{"a reference to a missing component",
               "{ \"objects\": [\n  { \"name\": \"A\", \"id\": \"a\" },\n  { \"name\": \"B\", \"components\": [ { "
               "\"type\": \"Probe\", \"text\": \"#a\" } ] }\n] }\n",
               nullptr, "data/scenes/1.json:3: text: object 'A' has no Text component"},
        Broken{"a bad array element",
               "{ \"objects\": [\n  { \"name\": \"A\", \"components\": [ { \"type\": \"Probe\", \"numbers\": [1, true] "
               "} ] }\n] }\n",
               nullptr, "data/scenes/1.json:2: numbers: [1]: expected a whole number, found a flag"},
        Broken{"a missing include",
               "{ \"objects\": [\n  { \"name\": \"A\" },\n  { \"include\": \"prefabs/none.json\" }\n] }\n", nullptr,
               "data/scenes/1.json:3: cannot open 'prefabs/none.json'"},
        Broken{"a broken included file", "{ \"objects\": [\n  { \"include\": \"prefabs/p.json\" }\n] }\n",
               "{ \"name\": \"P\",\n  \"components\": [ { \"type\": \"Probe\",\n    \"speed\": \"fast\" } ] }\n",
               "data/prefabs/p.json:3: speed: expected a number, found a text"},
        Broken{"a set of an unknown field",
               "{ \"objects\": [\n  { \"include\": \"prefabs/p.json\",\n    \"set\": { \"Probe.sped\": 1 } }\n] }\n",
               "{ \"name\": \"P\", \"components\": [ { \"type\": \"Probe\" } ] }\n",
               "data/scenes/1.json:3: unknown field 'sped' of Probe"},
        Broken{"a button bound to no operation",
               "{ \"objects\": [\n  { \"name\": \"A\", \"components\": [\n    { \"type\": \"Button\", \"onClick\": { "
               "\"call\": \"Probe.Fly\" } } ] }\n] }\n",
               nullptr, "data/scenes/1.json:3: onClick: 'Probe' has no operation 'Fly'"},
        Broken{"a process-wide field in a scene",
               "{ \"objects\": [\n  { \"name\": \"A\", \"components\": [ { \"type\": \"Probe\", \"shared\": 1 } ] }\n] "
               "}\n",
               nullptr, "data/scenes/1.json:2: Probe.shared is process-wide, not set by scenes"},
        Broken{"an include cycle", "{ \"objects\": [\n  { \"include\": \"prefabs/p.json\" }\n] }\n",
               "{ \"name\": \"P\", \"children\": [\n  { \"include\": \"prefabs/p.json\" } ] }\n",
               "data/prefabs/p.json:2: includes nest too deep (a cycle?)"}),
    [](const testing::TestParamInfo<Broken>& i) {
      // gtest takes only letters, digits and underscores in these names, so "bad JSON" becomes
      // "bad_JSON". The cast is needed because isalnum is undefined for negative char values.
      std::string n;
      for (const char* c = i.param.what; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return n;
    });

// ---- limits on what a data file may ask for ------------------------------------

namespace {
// Puts `inner` inside n layers: Nested("[", "]", 2, "") gives "[[]]". It loops and reserves the
// full length first, so even 300,000 layers cost no recursion and no repeated copying.
std::string Nested(const std::string& open, const std::string& close, int n, const std::string& inner) {
  std::string s;
  s.reserve((open.size() + close.size()) * static_cast<size_t>(n) + inner.size());
  for (int i = 0; i < n; ++i) s += open;
  s += inner;
  for (int i = 0; i < n; ++i) s += close;
  return s;
}
}  // namespace

TEST(Scene, DataLimitsAreRefusedWithFileAndLine) {
  struct Case {
    const char* what;
    std::string scene;                                       // scenes/1.json
    std::vector<std::pair<std::string, std::string>> files;  // more files under data/
    std::string expected;
  };
  // Eight files, each including the next eight times: 8^8 objects if nothing stops it.
  std::vector<std::pair<std::string, std::string>> fan;
  // f0 includes f1, f1 includes f2, and so on up to f7, which is a plain leaf and ends the chain;
  // the `kids` text made for it goes unused. There is no cycle and the nesting is shallow, so the
  // limit on the number of objects is what has to stop it.
  for (int i = 0; i < 8; ++i) {
    std::string kids;
    for (int k = 0; k < 8; ++k)
      kids += std::string(k ? ", " : "") + "{ \"include\": \"prefabs/f" + std::to_string(i + 1) + ".json\" }";
    fan.push_back({"prefabs/f" + std::to_string(i) + ".json",
                   i == 7 ? "{ \"name\": \"Leaf\" }" : "{ \"name\": \"F\",\n  \"children\": [ " + kids + " ] }"});
  }
  // A model whose JSON chunk nests past the limit: the model loader's parser would recurse through it.
  auto glb = [](const std::string& json) {
    // Writes a number as four bytes with the lowest first, the byte order of the GLB format.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // The 20 in the total length is the file header of 12 bytes (magic, version, length) plus the
    // chunk header of 8 (chunk length and the type "JSON").
    return "glTF" + u32(2) + u32(static_cast<uint32_t>(20 + json.size())) + u32(static_cast<uint32_t>(json.size())) +
           "JSON" + json;
  };
  const std::vector<Case> cases = {

      {"30,000 nested children",
       "{ \"objects\": [\n" + Nested("{ \"name\": \"N\", \"children\": [", "] }", 30000, "") + "\n] }",
       {},
       "data/scenes/1.json:2: nested deeper than 256 arrays and objects"},
      {"objects nested deeper than the tree allows",
       "{ \"objects\": [\n" + Nested("{ \"name\": \"N\", \"children\": [\n", "] }", 101, "{ \"name\": \"Leaf\" }") +
           "\n] }",
       {},
       "data/scenes/1.json:102: objects nest more than 100 deep"},
      {"includes that fan out", "{ \"objects\": [\n  { \"include\": \"prefabs/f0.json\" }\n] }", fan,
       "data/prefabs/f7.json:1: more than 100000 objects in one scene (includes that fan out?)"},
      {"a position too large to hold",
       "{ \"objects\": [\n  { \"name\": \"A\",\n    \"position\": [0, 1e999, 0] }\n] }",
       {},
       "data/scenes/1.json:3: number overflow parsing '1e999'"},
      {"a position out of range",
       "{ \"objects\": [\n  { \"name\": \"A\",\n    \"position\": [0, 0, -2e5] }\n] }",
       {},
       "data/scenes/1.json:3: a value out of range (-2e+05; at most 100000 either way)"},
      {"a rotation out of range",
       "{ \"objects\": [\n  { \"name\": \"A\", \"rotation\": [5e5, 0, 0] }\n] }",
       {},
       "data/scenes/1.json:2: a value out of range (5e+05; at most 100000 either way)"},
      {"a size past a float's range",
       "{ \"objects\": [\n  { \"name\": \"A\", \"components\": [ { \"type\": \"Probe\",\n    \"offset\": [1, 1e300, 1] "
       "} ] }\n] }",
       {},
       "data/scenes/1.json:3: offset: a number out of range (1e+300; at most 1000000 either way)"},
      {"a whole number past 32 bits",
       "{ \"objects\": [\n  { \"name\": \"A\", \"components\": [ { \"type\": \"Probe\",\n    \"count\": 4294967296 } ] "
       "}\n] }",
       {},
       "data/scenes/1.json:3: count: a whole number past 32 bits"},
      {"a number past a float's range",
       "{ \"objects\": [\n  { \"name\": \"A\", \"components\": [ { \"type\": \"Probe\",\n    \"speed\": -1e39 } ] }\n] "
       "}",
       {},
       "data/scenes/1.json:3: speed: a number too large for a float"},
  };
  for (const Case& c : cases) {
    // Names the case in every failure message below, since all cases share the same lines of code.
    SCOPED_TRACE(c.what);
    SceneData data({"First", "Limits"});
    data.Scene(0, kScene0);
    data.Scene(1, c.scene);
    // Only the fan of includes brings files of its own; for the other cases this loop does
    // nothing.
    for (auto& [name, text] : c.files) data.Write(name, text);
    MiniWorld m(data.path());
    std::string err;
    ASSERT_TRUE(m.world().LoadSceneNow(0, err)) << err;
    EXPECT_FALSE(m.world().LoadSceneNow(1, err));
    EXPECT_EQ(err, c.expected);
    EXPECT_EQ(m.world().activeScene(), 0);
    EXPECT_NE(m.world().Find("Other"), nullptr) << "the old scene stays";
  }
  // Settings and every other file go through the same parser.
  auto r = eng::json::Parse(Nested("[", "]", 300000, ""), "data/settings.json");
  EXPECT_FALSE(r.root);
  EXPECT_EQ(r.error, "data/settings.json:1: nested deeper than 256 arrays and objects");
  // The limit itself still passes: 256 nested arrays parse, so the refusal starts at the 257th.
  EXPECT_TRUE(eng::json::Parse(Nested("[", "]", 256, ""), "data/settings.json").root) << "256 deep is allowed";
  // So do models' JSON chunks, before the model loader's own parser (which recurses) sees them.
  SceneData models({"First"});
  // The header and lengths of this file are in order, so the depth of its JSON is the reason left
  // for refusing it. The flat file next to it is built by the same helper and shows that the
  // wrapping itself is accepted.
  models.Write("models/deep.glb", glb(Nested("[", "]", 5000, "")));
  models.Write("models/flat.glb", glb("{\"asset\": {\"version\": \"2.0\"}}"));
  std::string err;
  EXPECT_FALSE(eng::CheckGlbFile(models.path(), "deep.glb", err));
  EXPECT_EQ(err, "data/models/deep.glb:1: nested deeper than 256 arrays and objects");
  EXPECT_TRUE(eng::CheckGlbFile(models.path(), "flat.glb", err)) << err;
}

TEST(Scene, DeepTreesMoveAndSwitchWithoutRecursion) {
  // Code may parent objects deeper than any file can; every walk still ends.
  MiniWorld m;
  eng::Object* top = &m.world().CreateObject("Top");
  eng::Object* leaf = top;
  for (int i = 0; i < 100000; ++i) {
    // Each object becomes the child of the one before, which makes a single chain of 100,000 below
    // "Top".
    eng::Object& o = m.world().CreateObject("N", leaf);
    o.SetLocalPosition({0, 0, 0.001f});
    leaf = &o;
  }
  top->SetPosition({5, 0, 0});
  // Moving the top has to reach the far end of the chain: x comes from the top's 5, and z from
  // 100,000 steps of 0.001, which make 100. The wider tolerance on z leaves room for the rounding
  // gathered over so many float additions.
  EXPECT_NEAR(leaf->position().x, 5, 1e-4);
  EXPECT_NEAR(leaf->position().z, 100, 0.1);
  top->SetActive(false);
  // The leaf itself was not switched off, so its state has to follow from the top of the chain,
  // and it comes back when the top is switched on again.
  EXPECT_FALSE(leaf->activeInHierarchy());
  top->SetActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());
  // Nothing is checked after these two calls. Copying and destroying the whole chain must simply
  // finish, where one stack frame per level could exhaust the stack.
  m.world().Instantiate(*top, nullptr);
  m.world().Destroy(*top);
}
