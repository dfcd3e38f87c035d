// Still scenery merged into batches, and the sun's shadow kept for it, in a
// real GL context: what moves, goes or is mirrored must draw as it would alone.
#include <gtest/gtest.h>

#if PARKING_HAS_FRONT
#include <epoxy/gl.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <sstream>

#include "app/game.h"
#include "front/window_fixture.h"
#include "front/xvfb.h"
#include "platform/front/front.h"
#include "platform/front/render/batches.h"
#include "platform/front/render/instances.h"
#include "platform/front/render/pass.h"
#include "platform/front/render/programs.h"
#include "platform/front/render/shaders.h"
#include "platform/front/render/shadows.h"
#include "support/fixtures.h"

namespace {

class WindowBatches : public testing_support::GameWindowTest {
 protected:
  void SetUp() override {
    if (!xvfb_.ok()) GTEST_SKIP() << xvfb_.error();
    std::string e;
    ASSERT_TRUE(OpenGame({.scene = "0", .seeded = false}, e)) << e;
    box_ = front::UploadMesh(front::BuildShape(front::Shape::Box));
  }
  void TearDown() override {
    if (win_) front::FreeMesh(box_);
    GameWindowTest::TearDown();
  }
  front::DrawItem Box(glm::vec3 at, glm::vec3 scale = glm::vec3(1)) {
    return {.mesh = &box_, .model = glm::scale(glm::translate(glm::mat4(1), at), scale), .still = true};
  }

  testing_support::Xvfb xvfb_;
  front::GpuMesh box_;
};

size_t Merged(const std::vector<front::DrawItem>& items) {
  size_t n = 0;
  for (auto& i : items) n += i.merged;
  return n;
}

TEST_F(WindowBatches, StillItemsMergeAndAnythingThatMovesOrGoesDrawsOnItsOwn) {
  front::StaticBatches b;
  std::vector<front::DrawItem> scene = {Box({0, 0, 0}), Box({3, 0, 0}), Box({6, 0, 0})};
  scene.push_back(Box({1, 0, 1}));
  scene.back().still = false;  // driven by something: never merged
  scene.push_back(Box({2, 0, 2}));
  scene.back().color.a = 0.5f;  // see-through: drawn after, blended
  auto frame = [&] {
    std::vector<front::DrawItem> items = scene;
    b.Apply(items);
    return items;
  };
  frame();
  auto items = frame();
  ASSERT_EQ(b.whole(), 1u);
  EXPECT_EQ(b.merged(), 3u);
  EXPECT_EQ(items.size(), 3u);  // the batch, the driven box, the see-through one
  EXPECT_TRUE(items[0].merged);
  EXPECT_EQ(items[0].mesh->count, 3 * box_.count);
  EXPECT_NEAR(items[0].Sphere().x, 3, 1e-4);
  long version = b.version();

  // One box moves: the batch comes apart that same frame, every box in its own place.
  scene[1].model = glm::translate(scene[1].model, {0, 0, 5});
  items = frame();
  EXPECT_EQ(Merged(items), 0u);
  EXPECT_EQ(items.size(), scene.size());
  EXPECT_NE(b.version(), version);
  // Once it has stood still a while, the batches are made again with it.
  for (int i = 0; i < 40; ++i) items = frame();
  EXPECT_EQ(b.merged(), 3u);
  EXPECT_EQ(items.size(), 3u);

  // One goes: the others draw on their own.
  scene.erase(scene.begin());
  items = frame();
  EXPECT_EQ(Merged(items), 0u);
  EXPECT_EQ(items.size(), scene.size());

  // What moves every frame is never merged.
  for (int i = 0; i < 200; ++i) {
    scene[0].model = glm::translate(scene[0].model, {0.01f, 0, 0});
    items = frame();
  }
  EXPECT_EQ(b.merged(), 1u);
  EXPECT_EQ(items.size(), scene.size());
}

// Props with lower-detail files come from both files; a patch draws the
// lower one only when every such prop on it asks for it, and so do its
// items when its batches are taken apart; a switch changes the kept shadow.
TEST_F(WindowBatches, APatchDrawsItsPropsLowerDetailWhenEveryOneAsksForIt) {
  front::GpuMesh low = front::UploadMesh(front::BuildShape(front::Shape::Plane));
  auto prop = [&](glm::vec3 at, bool far) {
    std::vector<front::DrawItem> two = {Box(at), Box(at)};
    two[1].mesh = &low;
    for (int d = 0; d < 2; ++d) {
      two[d].detail = d + 1;
      two[d].far = far;
      two[d].ground = {at.x, at.z};
    }
    return two;
  };
  // Two props on one patch, a plain box among them (merged apart from them),
  // a prop alone on the next patch.
  auto scene = [&](bool a, bool b, bool c) {
    std::vector<front::DrawItem> s = {Box({6, 0, 4})};
    for (auto& p : {prop({2, 0, 4}, a), prop({10, 0, 4}, b), prop({24, 0, 4}, c)})
      s.insert(s.end(), p.begin(), p.end());
    return s;
  };
  struct Case {
    bool a, b, c;
    size_t firstPatch, nextPatch;  // triangles drawn on each, the plain box's in the first
  };
  const size_t box = size_t(box_.count) / 3, plane = size_t(low.count) / 3;
  const Case cases[] = {{true, true, true, box + 2 * plane, plane},
                        {false, true, true, 3 * box, plane},
                        {true, true, false, box + 2 * plane, box},
                        {false, false, false, 3 * box, box}};
  auto trianglesOn = [](const std::vector<front::DrawItem>& items, bool next) {
    size_t n = 0;
    for (auto& it : items)
      if ((it.Sphere().x > front::StaticBatches::kDetailChunk) == next) n += size_t(it.mesh->count) / 3;
    return n;
  };
  front::StaticBatches b;
  for (const Case& c : cases) {
    long version = b.version();
    std::vector<front::DrawItem> items;
    for (int i = 0; i < 2; ++i) {
      items = scene(c.a, c.b, c.c);
      b.Apply(items);
    }
    ASSERT_EQ(items.size(), 3u) << "one draw a patch, and the plain box's";
    EXPECT_EQ(trianglesOn(items, false), c.firstPatch) << c.a << c.b << c.c;
    EXPECT_EQ(trianglesOn(items, true), c.nextPatch) << c.a << c.b << c.c;
    if (&c != cases) { EXPECT_NE(b.version(), version) << "the kept shadow of still things is drawn again"; }
  }
  // The first prop moves: the first patch's items draw alone, still at the
  // patch's detail (all far but the first prop, so all at their own).
  std::vector<front::DrawItem> items = scene(false, true, true);
  items[1].model = glm::translate(items[1].model, {0, 0, 1});
  b.Apply(items);
  EXPECT_EQ(trianglesOn(items, false), 3 * box);
  EXPECT_EQ(trianglesOn(items, true), plane);
  front::FreeMesh(low);
}

// A mirrored pose turns the winding round: merged, its outward faces must
// still wind the way every other outward face does.
TEST_F(WindowBatches, AMirroredItemKeepsItsOutwardFaces) {
  front::StaticBatches b;
  std::vector<front::DrawItem> scene = {Box({0, 0, 0}, {-1, 1, 1}), Box({2, 0, 0}, {2, 1, 1})};
  std::vector<front::DrawItem> items;
  for (int i = 0; i < 3; ++i) {
    items = scene;
    b.Apply(items);
  }
  ASSERT_TRUE(items[0].merged);
  const front::MeshData& m = *items[0].mesh->cpu;
  auto facing = [&](size_t t) {
    const front::Vertex &a = m.vertices[m.indices[t]], &c1 = m.vertices[m.indices[t + 1]],
                        &c2 = m.vertices[m.indices[t + 2]];
    glm::vec3 n = glm::cross(glm::vec3(c1.px - a.px, c1.py - a.py, c1.pz - a.pz),
                             glm::vec3(c2.px - a.px, c2.py - a.py, c2.pz - a.pz));
    return glm::dot(n, glm::vec3(a.nx, a.ny, a.nz)) > 0;
  };
  bool first = facing(0);
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) ASSERT_EQ(facing(t), first) << "triangle " << t / 3;
}

// Items of one mesh in many colours, highlights and places (one mirrored)
// show the same pixels drawn one by one, as instances and merged: each way
// carries the pose and look to the same shader.
TEST_F(WindowBatches, InstancedAndMergedDrawsShowWhatPlainDrawsShow) {
  std::string err;
  const auto glsl = front::GlslTarget::Desktop330;
  front::LitProgram lit[front::kLitLooks];
  for (int k = 0; k < front::kLitLooks; ++k) {
    lit[k].id = front::LinkProgram(front::kLitVertex, front::kLitFragment, err, glsl,
                                   front::LitDefines(front::kTiers[0], k));
    ASSERT_NE(lit[k].id, 0u) << err;
    lit[k].Locate();
  }
  GLuint sky = front::LinkProgram(front::kSkyVertex, front::kSkyFragment, err, glsl);
  GLuint depth = front::LinkProgram(front::kDepthVertex, front::kDepthFragment, err, glsl);
  ASSERT_NE(sky * depth, 0u) << err;
  front::GpuMesh plane = front::UploadMesh(front::BuildShape(front::Shape::Plane));
  GLuint vao = 0, instances = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &instances);
  front::ShadowMap shadow;
  ASSERT_TRUE(shadow.Resize(256, err)) << err;
  front::Light sun{.sunDir = glm::normalize(glm::vec3(0.3f, -1, 0.4f)),
                   .sun = {0.8f, 0.8f, 0.7f},
                   .skyAmb = {0.3f, 0.35f, 0.4f},
                   .groundAmb = {0.15f, 0.15f, 0.1f},
                   .zenith = {0.2f, 0.4f, 0.8f},
                   .horizon = {0.7f, 0.8f, 0.9f},
                   .fog = {200, 400}};
  std::vector<front::DrawItem> scene;
  for (int i = 0; i < 6; ++i) {
    front::DrawItem b = Box({i * 1.6f + 1, 0.5f + 0.2f * i, 8}, {1, 1 + 0.3f * i, 1});  // one patch of ground
    b.model = glm::rotate(b.model, 0.4f * i, {0, 1, 0});
    b.color = front::Linear(0.2f + 0.15f * i, 0.9f - 0.1f * i, 0.3f + 0.1f * (i % 3), 1);
    b.specular = 0.1f * i;
    b.shininess = 4.0f + 20 * i;
    scene.push_back(b);
  }
  scene[5].model = glm::scale(scene[5].model, {-1, 1, 1});  // mirrored: turned winding, culled as itself
  const int W = 320, H = 180;
  glm::mat4 lastLight(1);
  auto draw = [&](const std::vector<front::DrawItem>& items, const front::LitProgram* looks) {
    glm::mat4 view = glm::lookAt(glm::vec3(5, 3, -2), glm::vec3(5, 1, 8), {0, 1, 0});
    glm::mat4 proj = glm::perspective(glm::radians(50.0f), float(W) / H, 0.25f, 800.0f);
    glm::mat4 light = lastLight = shadow.Draw(items, sun.sunDir, 12, {5, 0, 8}, depth, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);
    glEnable(GL_DEPTH_TEST);
    front::PassSetup s{.lit = looks,
                       .sky = sky,
                       .emptyVao = vao,
                       .shadowMap = shadow.texture(),
                       .shadowSize = shadow.size(),
                       .plane = &plane,
                       .instances = instances,
                       .sun = &sun};
    front::DrawPass(s, items, view, proj, {5, 3, -2}, light, false);
    std::vector<unsigned char> px(size_t(W) * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  };
  // Channels apart by more than the software renderer's rounding between
  // one draw and another (a few steps at a face's edge).
  auto differ = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int by = 8) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += std::abs(int(a[i]) - int(b[i])) > by;
    return n;
  };
  std::vector<unsigned char> plain = draw(scene, lit), none = draw({}, lit);
  EXPECT_GT(differ(plain, none), 3000u) << "the boxes are in view";

  std::vector<front::DrawItem> grouped = scene;
  front::Instancer inst;
  inst.Group(grouped);
  ASSERT_EQ(grouped.size(), 2u) << "five boxes as one draw, the mirrored one alone";
  ASSERT_TRUE(grouped[0].instances);
  EXPECT_EQ(grouped[0].instances->size(), 5u);
  EXPECT_EQ(differ(draw(grouped, lit), plain), 0u);

  front::StaticBatches batches;
  std::vector<front::DrawItem> merged;
  for (int i = 0; i < 3; ++i) {
    merged = scene;
    batches.Apply(merged);
  }
  ASSERT_EQ(merged.size(), 1u) << "one batch of every colour";
  EXPECT_EQ(differ(draw(merged, lit), plain), 0u);

  // Past the sun's square the looks without the shadow's lookup light
  // things as the full program does there, whose lookup finds no shadow.
  front::LitProgram shadowed[front::kLitLooks];
  for (int k = 0; k < front::kLitLooks; ++k) {
    shadowed[k].id = front::LinkProgram(front::kLitVertex, front::kLitFragment, err, glsl,
                                        front::LitDefines(front::kTiers[0], k | front::kLitShadowed));
    ASSERT_NE(shadowed[k].id, 0u) << err;
    shadowed[k].Locate();
  }
  std::vector<front::DrawItem> beyond = scene;
  for (front::DrawItem& it : beyond) it.model = glm::translate(glm::mat4(1), {0, 0, 30}) * it.model;
  std::vector<unsigned char> unshadowed = draw(beyond, lit);
  for (const front::DrawItem& it : beyond) ASSERT_FALSE(front::ShadowReaches(lastLight, it.Sphere()));
  EXPECT_GT(differ(unshadowed, none), 300u) << "the boxes beyond the square are in view";
  // The same program but for a sum per vertex rather than per pixel: only rounding apart.
  EXPECT_EQ(differ(unshadowed, draw(beyond, shadowed), 2), 0u);
  for (const front::LitProgram& p : shadowed) glDeleteProgram(p.id);

  glDeleteBuffers(1, &instances);
  glDeleteVertexArrays(1, &vao);
  front::FreeMesh(plane);
  for (const front::LitProgram& p : lit) glDeleteProgram(p.id);
  glDeleteProgram(sky);
  glDeleteProgram(depth);
}

// The square copied out of the kept map is texel for texel what drawing
// every caster afresh gives, wherever the camera's square stands in it.
TEST_F(WindowBatches, TheKeptShadowMatchesOneDrawnAfresh) {
  std::string err;
  GLuint program = front::LinkProgram(front::kDepthVertex, front::kDepthFragment, err, front::GlslTarget::Desktop330);
  ASSERT_NE(program, 0u) << err;
  front::ShadowMap kept, fresh;
  ASSERT_TRUE(kept.Resize(256, err)) << err;
  ASSERT_TRUE(fresh.Resize(256, err)) << err;
  std::vector<front::DrawItem> still, moving;
  for (int i = 0; i < 6; ++i) still.push_back(Box({i * 4.0f - 10, 1, i * 3.0f - 8}, {1.5f, 3, 1.5f}));
  for (auto& it : still) {
    moving.push_back(it);
    it.merged = true;
  }
  still.push_back(Box({0, 0.5f, 0}));  // the car, drawn each frame in both
  moving.push_back(still.back());
  glm::vec3 sun = glm::normalize(glm::vec3(0.4f, -1, 0.3f));
  auto depth = [&](const front::ShadowMap& s) {
    std::vector<float> d(256 * 256);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer());
    glReadPixels(0, 0, 256, 256, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
    return d;
  };
  glEnable(GL_DEPTH_TEST);
  for (glm::vec3 focus : {glm::vec3(0), glm::vec3(1.3f, 0, -0.7f), glm::vec3(5, 0, 4), glm::vec3(-6, 0, 2)}) {
    glm::mat4 a = kept.Draw(still, sun, 12, focus, program, 1);
    glm::mat4 b = fresh.Draw(moving, sun, 12, focus, program, 1);
    EXPECT_EQ(a, b);
    std::vector<float> da = depth(kept), db = depth(fresh);
    // The same texels hold the same depth: the two projections round a
    // little differently, far below the shadow's bias (1e-3).
    size_t differ = 0, shaded = 0;
    for (size_t i = 0; i < da.size(); ++i) {
      differ += std::abs(da[i] - db[i]) > 1e-5f;
      shaded += db[i] < 1;
    }
    EXPECT_EQ(differ, 0u) << "focus " << focus.x << " " << focus.z;
    EXPECT_GT(shaded, 500u);  // the casters are in it
  }
  // Nothing moved: the square is left as it is; the car moves: it is made
  // again, still the same as one drawn afresh.
  size_t copies = kept.copies();
  kept.Draw(still, sun, 12, {-6, 0, 2}, program, 1);
  EXPECT_EQ(kept.copies(), copies);
  still.back().model = glm::translate(still.back().model, {1.5f, 0, 0});
  moving.back() = still.back();
  kept.Draw(still, sun, 12, {-6, 0, 2}, program, 1);
  fresh.Draw(moving, sun, 12, {-6, 0, 2}, program, 1);
  EXPECT_EQ(kept.copies(), copies + 1);
  std::vector<float> da = depth(kept), db = depth(fresh);
  size_t differ = 0;
  for (size_t i = 0; i < da.size(); ++i) differ += std::abs(da[i] - db[i]) > 1e-5f;
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(kept.redraws(), 1u);  // every square inside the kept map
  kept.Draw(still, sun, 12, {40, 0, 40}, program, 1);
  kept.Draw(still, sun, 12, {40, 0, 40}, program, 2);  // the batches changed
  EXPECT_EQ(kept.redraws(), 3u);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteProgram(program);
}

}  // namespace
#endif
