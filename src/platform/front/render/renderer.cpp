#include "platform/front/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/scene.h"
#include "platform/front/art/pictures.h"
#include "platform/front/gl/context.h"
#include "platform/front/render/batches.h"
#include "platform/front/render/gpu.h"
#include "platform/front/render/meshes.h"
#include "platform/front/render/model_cache.h"
#include "platform/front/render/render_items.h"
#include "platform/front/render/shaders.h"
#include "platform/front/render/shadows.h"
#include "platform/front/ui/layout.h"

namespace front {
namespace {

constexpr int kTargetW = 480, kTargetH = 270;
constexpr float kNear = 0.25f, kFar = 800;

// What each tier does, on a GPU and on a software renderer (where every
// pixel shaded costs CPU time, so the 3D view draws smaller and is scaled up).
struct Tier {
  const char* name;
  float viewScale, softwareViewScale;  // of the window's pixels the 3D view is drawn at
  int shadowSize, softwareShadowSize;
  float shadowExtent, softwareShadowExtent;  // half the side of the square the sun's shadows cover, m
  int shadowTaps;                            // filtered lookups per pixel: the shadow's soft edge
  bool perPixel;                             // light each pixel, not each vertex
  int msaa, softwareMsaa;                    // samples; 0: none
  int postAa;                                // the edge filter where there are no samples (0 none, 1 soft, 2 edge)
};

// On a software renderer multisampling and a full-size edge filter each cost
// more than the whole scene: there the view is smaller and softened on the way up.
constexpr Tier kTiers[] = {
    {.name = "low",
     .viewScale = 0.75f,
     .softwareViewScale = 0.5f,
     .shadowSize = 1024,
     .softwareShadowSize = 512,
     .shadowExtent = 30,
     .softwareShadowExtent = 24,
     .shadowTaps = 1,
     .perPixel = false,
     .msaa = 0,
     .softwareMsaa = 0,
     .postAa = 0},
    {.name = "medium",
     .viewScale = 1,
     .softwareViewScale = 0.5f,
     .shadowSize = 2048,
     .softwareShadowSize = 1024,
     .shadowExtent = 35,
     .softwareShadowExtent = 26,
     .shadowTaps = 4,
     .perPixel = false,
     .msaa = 4,
     .softwareMsaa = 0,
     .postAa = 1},
    {.name = "high",
     .viewScale = 1,
     .softwareViewScale = 0.75f,
     .shadowSize = 2048,
     .softwareShadowSize = 2048,
     .shadowExtent = 40,
     .softwareShadowExtent = 35,
     .shadowTaps = 9,
     .perPixel = true,
     .msaa = 4,
     .softwareMsaa = 0,
     .postAa = 2},
};
constexpr int kTierCount = static_cast<int>(std::size(kTiers));

std::string LitDefines(const Tier& t) {
  return std::string(t.perPixel ? "#define PER_PIXEL 1\n" : "") + "#define SHADOW_TAPS " +
         std::to_string(t.shadowTaps) + "\n";
}

std::string PostDefines(int filter) { return "#define POST_AA " + std::to_string(filter) + "\n"; }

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

struct LitProgram {
  GLuint id = 0;
  GLint model, viewProj, light, sunDir, eye, uvScale, worldUv, fog, sunColor, skyAmb, groundAmb, specular, shininess,
      color, emissive, tex, shadow, shadowTexel, hasTex, fogColor;
  void Locate() {
    auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
    model = u("uModel");
    viewProj = u("uViewProj");
    light = u("uLight");
    sunDir = u("uSunDir");
    eye = u("uEye");
    uvScale = u("uUvScale");
    worldUv = u("uWorldUv");
    fog = u("uFog");
    sunColor = u("uSunColor");
    skyAmb = u("uSkyAmb");
    groundAmb = u("uGroundAmb");
    specular = u("uSpecular");
    shininess = u("uShininess");
    color = u("uColor");
    emissive = u("uEmissive");
    tex = u("uTex");
    shadow = u("uShadow");
    shadowTexel = u("uShadowTexel");
    hasTex = u("uHasTex");
    fogColor = u("uFogColor");
  }
};

struct Light {
  glm::vec3 sunDir, sun, skyAmb, groundAmb, zenith, horizon;
  glm::vec2 fog;
};

}  // namespace

struct Renderer::Impl : eng::ModelFiles {
  bool es = false, software = false;
  LitProgram lit[kTierCount];
  GLuint depth = 0, sky = 0, emptyVao = 0, white = 0;
  GLuint upscale[3] = {};  // by post filter
  int tier = -1;           // the tier the GL objects are set up for
  int askedTier = -2;      // RenderSettings.quality when they were
  int maxSamples = 0;
  ShadowMap shadows;
  float shadowExtent = 30;
  float viewScale = 1;
  int samples = 0;
  int postAa = 0;
  struct View {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
  } view;
  struct Msaa {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0, samples = 0;
  } msaa;
  std::map<Shape, GpuMesh> meshes;
  std::unordered_map<std::string, GLuint> textures;  // 0: nobody draws it
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
  };
  std::unordered_map<std::string, Target> targets;
  ModelCache models;
  std::string dataDir;
  bool carSizesRead = false;
  std::vector<std::string> problems;  // for the log, once each
  std::set<std::string> reported;
  double lastTime = 0;
  Light L{};
  std::vector<DrawItem> items;
  StaticBatches batches;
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
    if (IsImageFile(name)) {
      std::string err;
      if (name[0] == '/' || name.find("..") != std::string::npos) err = "an image is named by a path inside data/";
      else ReadImageFile(dataDir + "/" + name, pic, err);
      if (!err.empty() && reported.insert(name).second) problems.push_back("data/" + name + ": " + err);
    } else {
      pic = DrawPicture(name);
    }
    GLuint id = UploadTexture(pic);
    textures.emplace(name, id);
    return id;
  }

  Target& TargetFor(const std::string& name) {
    Target& t = targets[name];
    if (t.fbo) return t;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTargetW, kTargetH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kTargetW, kTargetH);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    return t;
  }

  // The texture the 3D view is drawn (or resolved) into before it goes on the screen.
  void SizeView(int w, int h, bool withDepth) {
    if (!view.fbo) {
      glGenFramebuffers(1, &view.fbo);
      glGenTextures(1, &view.color);
      glGenRenderbuffers(1, &view.depth);
    }
    if (view.w == w && view.h == h) return;
    view.w = w;
    view.h = h;
    glBindTexture(GL_TEXTURE_2D, view.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, view.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, view.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, view.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, withDepth ? view.depth : 0);
  }

  void SizeMsaa(int w, int h, int n) {
    if (msaa.fbo && msaa.w == w && msaa.h == h && msaa.samples == n) return;
    if (!msaa.fbo) {
      glGenFramebuffers(1, &msaa.fbo);
      glGenRenderbuffers(1, &msaa.color);
      glGenRenderbuffers(1, &msaa.depth);
    }
    msaa.w = w;
    msaa.h = h;
    msaa.samples = n;
    glBindRenderbuffer(GL_RENDERBUFFER, msaa.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa.depth);
  }

  bool SetTier(int t, std::string& err);
  void ReadSky(eng::World& w);
  // `mirrored`: the projection turns the picture over (cameras into pictures).
  void Pass(const glm::mat4& view, const glm::mat4& proj, const glm::vec3& eye, const glm::mat4& light,
            bool mirrored = false);
  glm::mat4 ShadowPass(const glm::vec3& focus);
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
  samples = std::min(software ? T.softwareMsaa : T.msaa, maxSamples);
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

glm::mat4 Renderer::Impl::ShadowPass(const glm::vec3& focus) {
  return shadows.Draw(items, L.sunDir, shadowExtent, focus, depth, batches.version());
}

void Renderer::Impl::Pass(const glm::mat4& view, const glm::mat4& proj, const glm::vec3& eye, const glm::mat4& light,
                          bool mirrored) {
  glm::mat4 vp = proj * view;
  const LitProgram& P = lit[tier];
  // The sky fills whatever nothing else covers: only depth needs clearing.
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(P.id);
  glUniformMatrix4fv(P.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
  glUniformMatrix4fv(P.light, 1, GL_FALSE, glm::value_ptr(light));
  glUniform3fv(P.sunDir, 1, glm::value_ptr(L.sunDir));
  glUniform3fv(P.eye, 1, glm::value_ptr(eye));
  glUniform2fv(P.fog, 1, glm::value_ptr(L.fog));
  glUniform3fv(P.sunColor, 1, glm::value_ptr(L.sun));
  glUniform3fv(P.skyAmb, 1, glm::value_ptr(L.skyAmb));
  glUniform3fv(P.groundAmb, 1, glm::value_ptr(L.groundAmb));
  glUniform3fv(P.fogColor, 1, glm::value_ptr(L.horizon));
  glUniform2f(P.shadowTexel, 1.0f / static_cast<float>(shadows.size()), 1.0f / static_cast<float>(shadows.size()));
  glUniform1i(P.tex, 0);
  glUniform1i(P.shadow, 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows.texture());
  glActiveTexture(GL_TEXTURE0);

  // The ground everything stands on, a little below the scene's own floors.
  DrawItem ground{.mesh = &meshes.at(Shape::Plane),
                  .model = glm::scale(glm::translate(glm::mat4(1), {eye.x, -0.62f, eye.z}), {1500, 1, 1500}),
                  .color = Linear(0.36f, 0.5f, 0.32f, 1),
                  .tex = Tex("grass"),
                  .uvScale = {0.2f, 0.2f},
                  .worldUv = true,
                  .specular = 0.02f};
  int decal = 0;
  // The game's view turns the world over (x right, looking along +z), so an
  // outward face winds clockwise on the screen; a mirroring pose or picture
  // turns that round again.
  bool culling = false;
  GLenum front = GL_CW;
  glFrontFace(front);
  auto draw = [&](const DrawItem& it) {
    if (it.closed != culling) {
      if (it.closed) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
      culling = it.closed;
    }
    if (culling) {
      bool turned = (glm::determinant(glm::mat3(it.model)) < 0) != mirrored;
      GLenum want = turned ? GL_CCW : GL_CW;
      if (want != front) glFrontFace(front = want);
    }
    glUniformMatrix4fv(P.model, 1, GL_FALSE, glm::value_ptr(it.model));
    glUniform4fv(P.color, 1, glm::value_ptr(it.color));
    glUniform1f(P.hasTex, it.tex ? 1.0f : 0.0f);
    glUniform3fv(P.emissive, 1, glm::value_ptr(it.emissive));
    glUniform2fv(P.uvScale, 1, glm::value_ptr(it.uvScale));
    glUniform1f(P.worldUv, it.worldUv ? 1.0f : 0.0f);
    glUniform1f(P.specular, it.specular);
    glUniform1f(P.shininess, it.shininess);
    if (it.decal != decal) {
      // Paint on a floor, a floor on a box's top: pulled towards the eye by
      // whole depth steps, so coplanar surfaces never share a depth.
      if (it.decal) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f * it.decal, -4.0f * it.decal);
      } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
      decal = it.decal;
    }
    glBindTexture(GL_TEXTURE_2D, it.tex);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
  };
  // Opaque things first, then the ground and the sky where nothing covered
  // them (on a software renderer each pixel shaded twice costs), then the
  // see-through ones.
  bool blending = false, skyDrawn = false;
  auto drawSky = [&] {
    draw(ground);
    glDisable(GL_CULL_FACE);
    culling = false;
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(sky);
    glm::mat4 inv = glm::inverse(vp);
    glUniformMatrix4fv(glGetUniformLocation(sky, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(glGetUniformLocation(sky, "uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(glGetUniformLocation(sky, "uZenith"), 1, glm::value_ptr(L.zenith));
    glUniform3fv(glGetUniformLocation(sky, "uHorizon"), 1, glm::value_ptr(L.horizon));
    glUniform3fv(glGetUniformLocation(sky, "uGroundAmb"), 1, glm::value_ptr(L.groundAmb));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glUseProgram(P.id);
    skyDrawn = true;
  };
  Frustum seen(vp);
  for (const DrawItem& it : items) {
    // Past the end of the fog a thing is the horizon's colour, and one a few
    // pixels across is not worth its draw: nothing to draw.
    glm::vec4 sphere = it.Sphere();
    float far = glm::length(glm::vec3(sphere) - eye);
    if (!it.seen || !seen.Sees(sphere) || far - sphere.w > L.fog.y || sphere.w < far * 0.002f) continue;
    if (it.seeThrough() && !blending) {
      drawSky();
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      blending = true;
    }
    draw(it);
  }
  if (blending) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  if (!skyDrawn) drawSky();
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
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
  if (!p_->depth) return;
  for (auto& [s, m] : p_->meshes) FreeMesh(m);
  for (auto& [n, t] : p_->textures) glDeleteTextures(1, &t);
  for (auto& [n, t] : p_->targets) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
  }
  glDeleteFramebuffers(1, &p_->view.fbo);
  glDeleteTextures(1, &p_->view.color);
  glDeleteRenderbuffers(1, &p_->view.depth);
  glDeleteFramebuffers(1, &p_->msaa.fbo);
  glDeleteRenderbuffers(1, &p_->msaa.color);
  glDeleteRenderbuffers(1, &p_->msaa.depth);
  glDeleteTextures(1, &p_->white);
  glDeleteVertexArrays(1, &p_->emptyVao);
  for (auto& l : p_->lit) glDeleteProgram(l.id);
  for (GLuint p : {p_->depth, p_->sky, p_->upscale[0], p_->upscale[1], p_->upscale[2]}) glDeleteProgram(p);
}

bool Renderer::Init(std::string& err) {
  Impl& p = *p_;
  p.es = LiveGl().es;
  GlslTarget t = LiveGl().glsl();
  // Every variant now, so that switching tiers or entering a scene never compiles.
  for (int i = 0; i < kTierCount; ++i) {
    if (!(p.lit[i].id = LinkProgram(kLitVertex, kLitFragment, err, t, LitDefines(kTiers[i])))) return false;
    p.lit[i].Locate();
  }
  if (!(p.depth = LinkProgram(kDepthVertex, kDepthFragment, err, t))) return false;
  if (!(p.sky = LinkProgram(kSkyVertex, kSkyFragment, err, t))) return false;
  for (int i = 0; i < 3; ++i)
    if (!(p.upscale[i] = LinkProgram(kUpscaleVertex, kUpscaleFragment, err, t, PostDefines(i)))) return false;
  glGenVertexArrays(1, &p.emptyVao);
  std::string_view gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  p.software = gpu.find("llvmpipe") != gpu.npos || gpu.find("softpipe") != gpu.npos || gpu.find("swrast") != gpu.npos;
  glGetIntegerv(GL_MAX_SAMPLES, &p.maxSamples);
  for (Shape s : {Shape::Box, Shape::Cylinder, Shape::Sphere, Shape::Plane, Shape::Cone, Shape::Arrow, Shape::CarBody,
                  Shape::Wheel})
    p.meshes[s] = UploadMesh(BuildShape(s));
  Picture w{1, 1, {255, 255, 255, 255}};
  p.white = UploadTexture(w);
  // Pictures drawn by name rather than named in scenes: the ground's, the
  // driving controls' and the house ads' (made now, not on the frame that first shows them).
  for (const char* name : {"grass", "steering_wheel", "joystick", "pedal", "brake", "handbrake", "rim_classic",
                           "house_banner", "house_rectangle", "house_interstitial", "house_rewarded", "house_appopen"})
    p.Tex(name);
  return p.SetTier(eng::RenderSettings::quality, err);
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
  supported = t == GlslTarget::Desktop330 || epoxy_has_gl_extension("GL_ARB_ES3_compatibility") ||
              !epoxy_is_desktop_gl();
  if (!supported) return false;
  std::vector<GLuint> made;
  bool ok = true;
  for (const Tier& tier : kTiers)
    ok = ok && made.emplace_back(LinkProgram(kLitVertex, kLitFragment, err, t, LitDefines(tier)));
  ok = ok && made.emplace_back(LinkProgram(kDepthVertex, kDepthFragment, err, t));
  ok = ok && made.emplace_back(LinkProgram(kSkyVertex, kSkyFragment, err, t));
  for (int i = 0; i < 3; ++i)
    ok = ok && made.emplace_back(LinkProgram(kUpscaleVertex, kUpscaleFragment, err, t, PostDefines(i)));
  for (GLuint p : made)
    if (p) glDeleteProgram(p);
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
  p.SizeView(std::max(1, width / 2), std::max(1, height / 2), true);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  p.FullScreen(p.upscale[0], p.view.color, p.view.w, p.view.h);
}

void Renderer::DrawWorld(eng::World& w, int width, int height, const std::set<std::string>& pictures) {
  Impl& p = *p_;
  if (p.dataDir.empty())
    if (auto* files = dynamic_cast<eng::SceneFiles*>(w.sceneSource())) p.dataDir = files->dataDir();
  if (!p.carSizesRead && !p.dataDir.empty()) {
    p.gatherer.ReadCarSizes(p.dataDir);
    p.carSizesRead = true;
  }
  std::string err;
  if (eng::RenderSettings::quality != p.askedTier && !p.SetTier(eng::RenderSettings::quality, err))
    p.problems.push_back("renderer: " + err);
  double now = w.time().realtime;
  float dt = static_cast<float>(std::clamp(now - p.lastTime, 0.0, 0.1));
  p.lastTime = now;
  p.ReadSky(w);
  auto* screenCam = static_cast<eng::Camera*>(ScreenCamera(w));
  eng::Vec3 e = screenCam ? screenCam->object().position() : eng::Vec3{0, 2, -6};
  p.gatherer.Gather(w, dt, {e.x, e.y, e.z}, p.items);
  p.batches.Apply(p.items);
  {
    // Near first: what a near thing hides is then never shaded, which a
    // software renderer pays for pixel by pixel.
    glm::vec3 eye(e.x, e.y, e.z);
    auto opaqueEnd = std::partition_point(p.items.begin(), p.items.end(),
                                          [](const DrawItem& i) { return !i.seeThrough(); });
    std::sort(p.items.begin(), opaqueEnd, [&](const DrawItem& a, const DrawItem& b) {
      glm::vec4 sa = a.Sphere(), sb = b.Sphere();
      return glm::length(glm::vec3(sa) - eye) - sa.w < glm::length(glm::vec3(sb) - eye) - sb.w;
    });
  }
  if (!p.problems.empty()) {
    if (w.services().log)
      for (auto& line : p.problems) w.services().log->Write(line);
    p.problems.clear();
  }
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  auto* screen = static_cast<eng::Camera*>(ScreenCamera(w));

  auto proj = [](float fov, float aspect) {
    return glm::perspective(glm::radians(std::clamp(fov, 5.0f, 150.0f)), aspect, kNear, kFar);
  };
  auto eyeOf = [](const eng::Object& o) {
    eng::Vec3 e = o.position();
    return glm::vec3(e.x, e.y, e.z);
  };
  // The sun's square goes where the camera looks at the ground (an intro
  // camera high over a level looks at it from far off), else a little ahead.
  auto focusOf = [&](const eng::Object& o) {
    eng::Vec3 at = o.position(), fw = o.forward();
    float ahead = p.shadowExtent * 0.4f;
    if (fw.y < -0.05f) ahead = std::clamp(-at.y / fw.y, ahead, 80.0f);
    eng::Vec3 f = at + fw * ahead;
    return glm::vec3(f.x, 0, f.z);
  };
  glm::mat4 light = p.ShadowPass(screen ? focusOf(screen->object()) : glm::vec3(0));

  // Cameras into pictures first (the assist camera's frame), then the screen.
  // A picture's row 0 is its top and a framebuffer's is its bottom: those
  // cameras draw upside down, so the picture shows the right way up.
  const glm::mat4 flip = glm::scale(glm::mat4(1), {1, -1, 1});
  const eng::TypeInfo* ct = w.registry().Find<eng::Camera>();
  for (eng::Component* c : w.InstancesOf(*ct)) {
    auto* cam = static_cast<eng::Camera*>(c);
    if (cam->target.empty() || !cam->isActiveAndEnabled() || !pictures.count(cam->target)) continue;
    Impl::Target& t = p.TargetFor(cam->target);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, kTargetW, kTargetH);
    p.Pass(ViewOf(cam->object()), flip * proj(cam->fov, float(kTargetW) / kTargetH), eyeOf(cam->object()), light, true);
  }
  // The screen's view: into the window, or into a smaller or multisampled
  // target first and then onto the window.
  int vw = width, vh = height;
  if (p.viewScale < 1 && width > 0 && height > 0) {
    vw = std::max(1, static_cast<int>(std::lround(width * p.viewScale)));
    vh = std::max(1, static_cast<int>(std::lround(height * p.viewScale)));
  }
  bool offscreen = vw != width || vh != height || p.samples > 0 || p.postAa;
  if (p.samples > 0) {
    p.SizeMsaa(vw, vh, p.samples);
    glBindFramebuffer(GL_FRAMEBUFFER, p.msaa.fbo);
  } else if (offscreen) {
    p.SizeView(vw, vh, true);
    glBindFramebuffer(GL_FRAMEBUFFER, p.view.fbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, vw, vh);
  float aspect = height > 0 ? float(width) / height : 1;
  if (screen) {
    p.Pass(ViewOf(screen->object()), proj(ScreenFov(screen->fov, aspect), aspect), eyeOf(screen->object()), light);
  } else {
    // No camera on: a calm sky from the origin.
    glm::mat4 v = glm::lookAt(glm::vec3(0, 2, -6), glm::vec3(0, 1.5f, 0), {0, 1, 0});
    p.items.clear();
    p.Pass(v, proj(60, aspect), {0, 2, -6}, light);
  }
  glDisable(GL_DEPTH_TEST);
  if (p.samples > 0) {
    p.SizeView(vw, vh, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, p.msaa.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, p.view.fbo);
    glBlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (offscreen) {
    // A textured triangle: a scaling blit is far slower on a software renderer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    p.FullScreen(p.upscale[p.postAa], p.view.color, vw, vh);
  }
}

}  // namespace front
