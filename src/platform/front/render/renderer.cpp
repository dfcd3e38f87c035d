#include "platform/front/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/scene.h"
#include "platform/engine/tuning.h"
#include "platform/front/art/pictures.h"
#include "platform/front/gl/flavour.h"
#include "platform/front/gl/gl.h"
#include "platform/front/render/batches.h"
#include "platform/front/render/gpu.h"
#include "platform/front/render/instances.h"
#include "platform/front/render/meshes.h"
#include "platform/front/render/model_cache.h"
#include "platform/front/render/pass.h"
#include "platform/front/render/programs.h"
#include "platform/front/render/render_items.h"
#include "platform/front/render/shadows.h"
#include "platform/front/render/targets.h"
#include "platform/front/render/tiers.h"
#include "platform/front/render/view.h"

namespace front {
namespace {

constexpr float kNear = 0.25f, kFar = 800;
constexpr long kFlushTriangles = 2000;  // on a software renderer, PassSetup::flushEvery
DrawCounts lastCounts;                  // the last frame's, in the process
constexpr int kTargetW = PictureTarget::kPictureW, kTargetH = PictureTarget::kPictureH;

// A view that keeps the engine's axes: +X right, +Y up, looking along +Z.
glm::mat4 ViewOf(const eng::Object& o) {
  eng::Vec3 e = o.position();
  eng::Quat q = o.rotation();
  eng::Vec3 r = q * eng::Vec3{1, 0, 0}, u = q * eng::Vec3{0, 1, 0}, f = q * eng::Vec3{0, 0, 1};
  glm::mat4 v(1);
  v[0][0] = r.x;
  v[1][0] = r.y;
  v[2][0] = r.z;
  v[0][1] = u.x;
  v[1][1] = u.y;
  v[2][1] = u.z;
  v[0][2] = -f.x;
  v[1][2] = -f.y;
  v[2][2] = -f.z;
  v[3][0] = -eng::Dot(r, e);
  v[3][1] = -eng::Dot(u, e);
  v[3][2] = eng::Dot(f, e);
  return v;
}

bool IsImageFile(std::string_view name) {
  auto ends = [&](std::string_view s) { return name.size() > s.size() && name.substr(name.size() - s.size()) == s; };
  return ends(".png") || ends(".jpg") || ends(".jpeg");
}

glm::vec3 Lin(const eng::Color& c) { return {c.r * c.r, c.g * c.g, c.b * c.b}; }

glm::mat4 Projection(float fov, float aspect) {
  return glm::perspective(glm::radians(std::clamp(fov, 5.0f, 150.0f)), aspect, kNear, kFar);
}

glm::vec3 EyeOf(const eng::Object& o) {
  eng::Vec3 e = o.position();
  return {e.x, e.y, e.z};
}

}  // namespace

struct Renderer::Impl : eng::ModelFiles {
  bool es = false, software = false;
  Programs programs;
  LitProgram lit[kTierCount][kLitLooks];
  GLuint emptyVao = 0, white = 0, instanceBuffer = 0;
  int tier = -1;       // the tier the GL objects are set up for
  int askedTier = -2;  // Tuning().renderTier when they were
  ShadowMap shadows;
  float shadowExtent = 30;
  float viewScale = 1;
  int samples = 0;
  int postAa = 0;
  ViewTarget view;
  ViewTarget floorView;  // the floor frame's own: sharing the view's would remake it at each switch
  MsaaTarget msaa;
  std::map<Shape, GpuMesh> meshes;
  std::unordered_map<std::string, GLuint> textures;  // 0: nobody draws it
  std::unordered_map<std::string, PictureTarget> targets;
  std::mutex readyMutex;                           // Prepare runs on a scene reader's thread
  std::unordered_map<std::string, Picture> ready;  // drawn ahead, not yet uploaded
  ModelCache models;
  std::string dataDir;
  bool carSizesRead = false;
  std::vector<std::string> problems;  // for the log, once each
  std::set<std::string> reported;
  double lastTime = 0;
  Light L{};
  DrawCounts counts;  // this frame's, so far
  std::vector<DrawItem> items;
  StaticBatches batches;
  Instancer instancer;
  ItemGatherer gatherer{{
      .texture = [this](const std::string& n) { return Tex(n); },
      .shape = [this](Shape s) -> const GpuMesh& { return meshes.at(s); },
      .model = [this](const std::string& rel) { return Model(rel); },
  }};

  // eng::ModelFiles
  bool Check(const std::string& dir, const std::string& rel, std::string& err) override {
    if (dataDir.empty()) dataDir = dir;
    return models.Get(dir, rel, err) != nullptr;
  }
  void Prepare(const std::string& dir, const std::string& name) override {
    if (name.ends_with(".glb")) return;  // read in Warm: the model reader keeps to one thread
    Picture pic;
    std::string err;  // a broken image is told when a scene that names it loads
    if (IsImageFile(name)) {
      if (name[0] != '/' && name.find("..") == std::string::npos) ReadImageFile(dir + "/" + name, pic, err);
    } else {
      pic = DrawPicture(name);
    }
    if (pic.empty()) return;
    std::lock_guard<std::mutex> lock(readyMutex);
    ready.emplace(name, std::move(pic));
  }
  void Warm(const std::string& dir, const std::string& name) override {
    if (dataDir.empty()) dataDir = dir;
    std::string err;  // a broken file is told when a scene that names it loads
    if (name.ends_with(".glb")) {
      models.Get(dir, name, err);
      return;
    }
    Picture pic;
    if (!textures.count(name) && !targets.count(name) && TakeReady(name, pic))
      textures.emplace(name, UploadTexture(pic));
  }
  // A picture drawn ahead on a reader's thread, taken for its upload.
  bool TakeReady(const std::string& name, Picture& pic) {
    std::lock_guard<std::mutex> lock(readyMutex);
    auto it = ready.find(name);
    if (it == ready.end()) return false;
    pic = std::move(it->second);
    ready.erase(it);
    return true;
  }
  void SceneBuilt(const std::vector<std::shared_ptr<eng::Object>>& objects) override {
    batches.Reset();
    if (dataDir.empty() && !objects.empty())
      if (auto* files = dynamic_cast<eng::SceneFiles*>(objects.front()->world().sceneSource()))
        dataDir = files->dataDir();
    // Pictures made and uploaded now, while the old scene still shows, not
    // on the frame that first shows them.
    for (auto& o : objects)
      for (auto& c : o->components()) {
        if (auto* i = dynamic_cast<const eng::Image*>(c.get())) Tex(i->picture);
        else if (auto* s = dynamic_cast<const eng::SpriteRenderer*>(c.get())) Tex(s->picture);
        else if (auto* m = dynamic_cast<const eng::Material*>(c.get())) Tex(m->mainTexture);
        else if (auto* r = dynamic_cast<const eng::MeshRenderer*>(c.get()); r && !r->model.empty()) Model(r->model);
      }
  }

  const ::front::Model* Model(const std::string& rel) {
    std::string err;
    const ::front::Model* m = models.Get(dataDir, rel, err);
    if (!m && reported.insert(err).second) problems.push_back(err);
    return m;
  }

  GLuint Tex(const std::string& name) {
    if (name.empty()) return 0;
    if (auto t = targets.find(name); t != targets.end()) return t->second.color;
    auto it = textures.find(name);
    if (it != textures.end()) return it->second;
    Picture pic;
    if (IsImageFile(name) && dataDir.empty()) return 0;  // asked before any scene said where data is
    bool drawnAhead = TakeReady(name, pic);
    if (!drawnAhead && IsImageFile(name)) {
      std::string err;
      if (name[0] == '/' || name.find("..") != std::string::npos) err = "an image is named by a path inside data/";
      else ReadImageFile(dataDir + "/" + name, pic, err);
      if (!err.empty() && reported.insert(name).second) problems.push_back("data/" + name + ": " + err);
    } else if (!drawnAhead) {
      pic = DrawPicture(name);
    }
    GLuint id = UploadTexture(pic);
    textures.emplace(name, id);
    return id;
  }

  PictureTarget& TargetFor(const std::string& name) {
    PictureTarget& t = targets[name];
    if (!t.fbo) t.Make();
    return t;
  }

  bool SetTier(int t, std::string& err);
  void ReadSky(eng::World& w);
  // Ready for a frame: the tier, the sky, what to draw (near first), and the log's lines.
  eng::Vec3 Prepare(eng::World& w);
  // `mirrored`: the projection turns the picture over (cameras into pictures).
  void Pass(const glm::mat4& view, const glm::mat4& proj, const glm::vec3& eye, const glm::mat4& light,
            bool mirrored = false) {
    PassSetup s{.lit = lit[tier],
                .sky = programs.sky,
                .emptyVao = emptyVao,
                .shadowMap = shadows.texture(),
                .shadowSize = shadows.size(),
                .plane = &meshes.at(Shape::Plane),
                .grass = Tex("grass"),
                .instances = instanceBuffer,
                .sun = &L,
                .counts = &counts,
                .flushEvery = software ? kFlushTriangles : 0};
    DrawPass(s, items, view, proj, eye, light, mirrored);
  }
  void PictureCameras(eng::World& w, const std::set<std::string>& pictures, const glm::mat4& light);
  void Screen(eng::Camera* screen, int width, int height, const glm::mat4& light);
  void FullScreen(GLuint program, GLuint texture, int texW, int texH);
};

bool Renderer::Impl::SetTier(int asked, std::string& err) {
  // Unset: what keeps 60 frames a second here (low on a software renderer).
  int t = std::clamp(asked < 0 ? (software ? 0 : 1) : asked, 0, kTierCount - 1);
  askedTier = asked;
  if (t == tier) return true;
  const Tier& T = kTiers[t];
  int size = software ? T.softwareShadowSize : T.shadowSize;
  shadowExtent = software ? T.softwareShadowExtent : T.shadowExtent;
  viewScale = software ? T.softwareViewScale : T.viewScale;
  samples = std::min(software ? T.softwareMsaa : T.msaa, LiveGl().caps.maxSamples);
  if (samples < 2) samples = 0;
  postAa = samples == 0 ? T.postAa : 0;
  tier = t;
  return shadows.Resize(size, err);
}

void Renderer::Impl::ReadSky(eng::World& w) {
  static const eng::Sky kDay;
  const eng::Sky* s = &kDay;
  if (const eng::TypeInfo* t = w.registry().Find<eng::Sky>())
    if (auto* live = static_cast<const eng::Sky*>(w.LiveInstance(*t)); live && live->isActiveAndEnabled()) s = live;
  eng::Vec3 d = eng::Normalized(s->sunDirection);
  if (d.y > -0.05f) d = eng::Normalized({d.x, -0.05f, d.z});  // a sun under the ground lights nothing
  L.sunDir = {d.x, d.y, d.z};
  L.sun = Lin(s->sun) * 0.8f;
  L.skyAmb = Lin(s->ambient);
  L.groundAmb = L.skyAmb * 0.55f;
  L.zenith = Lin(s->zenith);
  L.horizon = Lin(s->horizon);
  L.fog = {s->fogStart, std::max(s->fogStart + 1, s->fogEnd)};
}

eng::Vec3 Renderer::Impl::Prepare(eng::World& w) {
  if (dataDir.empty())
    if (auto* files = dynamic_cast<eng::SceneFiles*>(w.sceneSource())) dataDir = files->dataDir();
  if (!carSizesRead && !dataDir.empty()) {
    gatherer.ReadCarSizes(dataDir);
    carSizesRead = true;
  }
  std::string err;
  if (eng::Tuning().renderTier != askedTier && !SetTier(eng::Tuning().renderTier, err))
    problems.push_back("renderer: " + err);
  double now = w.time().realtime;
  float dt = static_cast<float>(std::clamp(now - lastTime, 0.0, 0.1));
  lastTime = now;
  ReadSky(w);
  auto* screenCam = static_cast<eng::Camera*>(ScreenCamera(w));
  eng::Vec3 e = screenCam ? screenCam->object().position() : eng::Vec3{0, 2, -6};
  gatherer.Gather(w, dt, {e.x, e.y, e.z}, items);
  batches.Apply(items);
  instancer.Group(items);
  // Near first: what a near thing hides is then never shaded, which a
  // software renderer pays for pixel by pixel.
  glm::vec3 eye(e.x, e.y, e.z);
  auto opaqueEnd = std::partition_point(items.begin(), items.end(), [](const DrawItem& i) { return !i.seeThrough(); });
  std::sort(items.begin(), opaqueEnd, [&](const DrawItem& a, const DrawItem& b) {
    // Floors after what stands on them: under a car or a wall they are then not shaded.
    if ((a.decal != 0) != (b.decal != 0)) return b.decal != 0;
    glm::vec4 sa = a.Sphere(), sb = b.Sphere();
    return glm::length(glm::vec3(sa) - eye) - sa.w < glm::length(glm::vec3(sb) - eye) - sb.w;
  });
  if (!problems.empty()) {
    if (w.services().log)
      for (auto& line : problems) w.services().log->Write(line);
    problems.clear();
  }
  return e;
}

// Cameras into pictures (the assist camera's frame). A picture's row 0 is its
// top and a framebuffer's is its bottom: those cameras draw upside down, so
// the picture shows the right way up.
void Renderer::Impl::PictureCameras(eng::World& w, const std::set<std::string>& pictures, const glm::mat4& light) {
  const glm::mat4 flip = glm::scale(glm::mat4(1), {1, -1, 1});
  const eng::TypeInfo* ct = w.registry().Find<eng::Camera>();
  for (eng::Component* c : w.InstancesOf(*ct)) {
    auto* cam = static_cast<eng::Camera*>(c);
    if (cam->target.empty() || !cam->isActiveAndEnabled() || !pictures.count(cam->target)) continue;
    PictureTarget& t = TargetFor(cam->target);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, kTargetW, kTargetH);
    Pass(ViewOf(cam->object()), flip * Projection(cam->fov, float(kTargetW) / kTargetH), EyeOf(cam->object()), light,
         true);
  }
}

// The screen's view: into the window, or into a smaller or multisampled
// target first and then onto the window.
void Renderer::Impl::Screen(eng::Camera* screen, int width, int height, const glm::mat4& light) {
  int vw = width, vh = height;
  if (viewScale < 1 && width > 0 && height > 0) {
    vw = std::max(1, static_cast<int>(std::lround(width * viewScale)));
    vh = std::max(1, static_cast<int>(std::lround(height * viewScale)));
  }
  bool offscreen = vw != width || vh != height || samples > 0 || postAa;
  if (samples > 0) {
    msaa.Size(vw, vh, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa.fbo);
  } else if (offscreen) {
    view.Size(vw, vh, true);
    glBindFramebuffer(GL_FRAMEBUFFER, view.fbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, vw, vh);
  float aspect = height > 0 ? float(width) / height : 1;
  if (screen) {
    Pass(ViewOf(screen->object()), Projection(ScreenFov(screen->fov, aspect), aspect), EyeOf(screen->object()), light);
  } else {
    // No camera on: a calm sky from the origin.
    glm::mat4 v = glm::lookAt(glm::vec3(0, 2, -6), glm::vec3(0, 1.5f, 0), {0, 1, 0});
    items.clear();
    Pass(v, Projection(60, aspect), {0, 2, -6}, light);
  }
  glDisable(GL_DEPTH_TEST);
  if (samples > 0) {
    view.Size(vw, vh, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, view.fbo);
    glBlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (offscreen) {
    // A textured triangle: a scaling blit is far slower on a software renderer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    FullScreen(programs.upscale[postAa], view.color, vw, vh);
  }
}

void Renderer::Impl::FullScreen(GLuint program, GLuint texture, int texW, int texH) {
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uView"), 0);
  glUniform2f(glGetUniformLocation(program, "uTexel"), 1.0f / static_cast<float>(std::max(1, texW)),
              1.0f / static_cast<float>(std::max(1, texH)));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

Renderer::Renderer() : p_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
  // The GL context may already be gone when the window failed to open.
  if (!p_->programs.depth) return;
  for (auto& [s, m] : p_->meshes) FreeMesh(m);
  for (auto& [n, t] : p_->textures) glDeleteTextures(1, &t);
  for (auto& [n, t] : p_->targets) t.Free();
  p_->view.Free();
  p_->floorView.Free();
  p_->msaa.Free();
  glDeleteTextures(1, &p_->white);
  glDeleteVertexArrays(1, &p_->emptyVao);
  glDeleteBuffers(1, &p_->instanceBuffer);
  p_->programs.Free();
}

bool Renderer::Init(std::string& err) {
  Impl& p = *p_;
  p.es = LiveGl().es;
  p.software = LiveGl().caps.software;
  // Every variant now, so that switching tiers or entering a scene never compiles.
  if (!p.programs.Link(LiveGl().glsl(), err)) return false;
  for (int i = 0; i < kTierCount; ++i)
    for (int k = 0; k < kLitLooks; ++k) {
      p.lit[i][k].id = p.programs.lit[i][k];
      p.lit[i][k].Locate();
    }
  glGenVertexArrays(1, &p.emptyVao);
  glGenBuffers(1, &p.instanceBuffer);
  for (Shape s : {Shape::Box, Shape::Cylinder, Shape::Sphere, Shape::Plane, Shape::Cone, Shape::Arrow, Shape::CarBody,
                  Shape::Wheel})
    p.meshes[s] = UploadMesh(BuildShape(s));
  Picture w{1, 1, {255, 255, 255, 255}};
  p.white = UploadTexture(w);
  // Pictures drawn by name rather than named in scenes: the ground's, the
  // driving controls' and the house ads' (made now, not on the frame that first shows them).
  for (const char* name :
       {"grass", "steering_wheel", "joystick", "pedal", "brake", "handbrake", "rim_classic", "blob_shadow",
        "house_banner", "house_rectangle", "house_interstitial", "house_rewarded", "house_appopen"})
    p.Tex(name);
  return p.SetTier(eng::Tuning().renderTier, err);
}

eng::Component* Renderer::ScreenCamera(eng::World& w) {
  const eng::TypeInfo* t = w.registry().Find<eng::Camera>();
  eng::Camera* best = nullptr;
  for (eng::Component* c : w.InstancesOf(*t)) {
    auto* cam = static_cast<eng::Camera*>(c);
    if (!cam->isActiveAndEnabled() || !cam->target.empty() || cam->object().destroyed()) continue;
    if (!best || cam->depth >= best->depth) best = cam;  // the later of equals draws last, on top
  }
  return best;
}

bool Renderer::CompileAll(GlslTarget t, bool& supported, std::string& err) {
  supported = t == GlslTarget::Desktop330 || LiveGl().caps.takesGlslEs;
  if (!supported) return false;
  Programs made;
  bool ok = made.Link(t, err);
  made.Free();
  return ok;
}

unsigned Renderer::Texture(const std::string& name) { return p_->Tex(name); }
eng::ModelFiles& Renderer::modelFiles() { return *p_; }
void Renderer::SetDataDir(const std::string& dir) { p_->dataDir = dir; }
int Renderer::tier() const { return p_->tier; }
const char* Renderer::TierName(int tier) { return kTiers[std::clamp(tier, 0, kTierCount - 1)].name; }

void Renderer::DrawFloorFrame(int width, int height) {
  Impl& p = *p_;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  p.floorView.Size(std::max(1, width / 2), std::max(1, height / 2), true);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  p.FullScreen(p.programs.upscale[0], p.floorView.color, p.floorView.w, p.floorView.h);
}

void Renderer::DrawWorld(eng::World& w, int width, int height, const std::set<std::string>& pictures) {
  Impl& p = *p_;
  p.counts = {};
  p.Prepare(w);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  auto* screen = static_cast<eng::Camera*>(ScreenCamera(w));
  // The sun's square goes where the camera looks at the ground (an intro
  // camera high over a level looks at it from far off), else a little ahead.
  glm::vec3 focus(0);
  if (screen) {
    eng::Vec3 at = screen->object().position(), fw = screen->object().forward();
    float ahead = p.shadowExtent * 0.4f;
    if (fw.y < -0.05f) ahead = std::clamp(-at.y / fw.y, ahead, 80.0f);
    eng::Vec3 f = at + fw * ahead;
    focus = {f.x, 0, f.z};
  }
  glm::mat4 light = p.shadows.Draw(p.items, p.L.sunDir, p.shadowExtent, focus, p.programs.depth, p.batches.version(),
                                   &p.counts);
  // Cameras into pictures first, then the screen.
  p.PictureCameras(w, pictures, light);
  p.Screen(screen, width, height, light);
  lastCounts = p.counts;
}

DrawCounts Renderer::LastFrame() { return lastCounts; }

}  // namespace front
