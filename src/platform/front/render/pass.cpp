#include "platform/front/render/pass.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace front {

void LitProgram::Locate() {
  auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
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
  color = u("uColor");
  emissive = u("uEmissive");
  tex = u("uTex");
  shadow = u("uShadow");
  shadowTexel = u("uShadowTexel");
  fogColor = u("uFogColor");
}

bool SkyRows(const glm::mat4& invViewProj, const glm::vec3& eye, int height, int rows[2]) {
  auto up = [&](float x, float y) {
    glm::vec4 far = invViewProj * glm::vec4(x, y, 1, 1);
    return far.y - far.w * eye.y;
  };
  const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  float lo = 2, hi = -2;
  for (int i = 0; i < 4; ++i) {
    glm::vec2 a = corners[i], b = corners[(i + 1) % 4];
    float ua = up(a.x, a.y), ub = up(b.x, b.y);
    if (ua >= 0) lo = std::min(lo, a.y), hi = std::max(hi, a.y);
    if ((ua < 0) != (ub < 0)) {
      float y = a.y + (b.y - a.y) * ua / (ua - ub);
      lo = std::min(lo, y), hi = std::max(hi, y);
    }
  }
  if (lo > hi) return false;
  // A pixel's margin either side: the sky's own colour at the horizon is the clear's.
  rows[0] = std::clamp(static_cast<int>(std::floor((lo + 1) * 0.5f * static_cast<float>(height))) - 1, 0, height);
  rows[1] = std::clamp(static_cast<int>(std::ceil((hi + 1) * 0.5f * static_cast<float>(height))) + 1, 0, height);
  return rows[1] > rows[0];
}

bool ShadowReaches(const glm::mat4& light, const glm::vec4& sphere) {
  glm::vec4 c = light * glm::vec4(glm::vec3(sphere), 1);
  for (int k = 0; k < 3; ++k) {
    float reach = sphere.w * glm::length(glm::vec3(light[0][k], light[1][k], light[2][k]));
    if (c[k] + reach < -c.w || c[k] - reach > c.w) return false;
  }
  return true;
}

void ShadowFootprint(const glm::mat4& light, float y, glm::vec2& lo, glm::vec2& hi) {
  lo = glm::vec2(1e9f), hi = glm::vec2(-1e9f);
  glm::mat4 inv = glm::inverse(light);
  for (float cx : {-1.0f, 1.0f})
    for (float cy : {-1.0f, 1.0f}) {
      glm::vec4 a = inv * glm::vec4(cx, cy, -1, 1), b = inv * glm::vec4(cx, cy, 1, 1);
      glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
      if (std::abs(pb.y - pa.y) < 1e-6f) {  // a sun along the ground: it may shadow any of it
        lo = glm::vec2(-1e9f), hi = glm::vec2(1e9f);
        return;
      }
      glm::vec3 p = pa + (pb - pa) * ((y - pa.y) / (pb.y - pa.y));
      lo = glm::min(lo, glm::vec2(p.x, p.z)), hi = glm::max(hi, glm::vec2(p.x, p.z));
    }
  lo = glm::floor(lo), hi = glm::ceil(hi);
}

namespace {

// The GL state one pass changes item by item, set only when it changes.
class LitPass {
 public:
  LitPass(const PassSetup& s, const glm::mat4& vp, const glm::vec3& eye, bool mirrored)
      : s_(s), L_(*s.sun), vp_(vp), eye_(eye), mirrored_(mirrored) {}

  void Begin(const glm::mat4& light) {
    // The horizon's colour under everything: the sky is drawn only in the rows
    // above the horizon (SkyRows), and the fogged ground's far edge meets it there.
    glm::vec3 h = glm::sqrt(L_.horizon);
    glClearColor(h.r, h.g, h.b, 1);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    light_ = light;
    float texel = 1.0f / static_cast<float>(s_.shadowSize);
    for (int k = 0; k < kLitLooks; ++k) {
      const LitProgram& P = s_.lit[k];
      glUseProgram(P.id);
      glUniformMatrix4fv(P.viewProj, 1, GL_FALSE, glm::value_ptr(vp_));
      glUniformMatrix4fv(P.light, 1, GL_FALSE, glm::value_ptr(light));
      glUniform3fv(P.sunDir, 1, glm::value_ptr(L_.sunDir));
      glUniform3fv(P.eye, 1, glm::value_ptr(eye_));
      glUniform2fv(P.fog, 1, glm::value_ptr(L_.fog));
      glUniform3fv(P.sunColor, 1, glm::value_ptr(L_.sun));
      glUniform3fv(P.skyAmb, 1, glm::value_ptr(L_.skyAmb));
      glUniform3fv(P.groundAmb, 1, glm::value_ptr(L_.groundAmb));
      glUniform3fv(P.fogColor, 1, glm::value_ptr(L_.horizon));
      glUniform2f(P.shadowTexel, texel, texel);
      glUniform1i(P.tex, 0);
      glUniform1i(P.shadow, 1);
    }
    look_ = -1;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s_.shadowMap);
    glActiveTexture(GL_TEXTURE0);
    // The game's view turns the world over (x right, looking along +z), so an
    // outward face winds clockwise on the screen; a mirroring pose or picture
    // turns that round again.
    glFrontFace(front_);
  }

  // Opaque things first, then the ground and the sky where nothing covered
  // them (on a software renderer each pixel shaded twice costs), then the
  // see-through ones.
  void Items(const std::vector<DrawItem>& items) {
    for (const DrawItem& it : items) {
      if (!it.seen || !Visible(it.Sphere())) continue;
      if (it.seeThrough() && !blending_) {
        Sky();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        blending_ = true;
      }
      Draw(it);
      if (s_.flushEvery && sinceFlush_ >= s_.flushEvery) {
        glFlush();
        sinceFlush_ = 0;
      }
    }
    if (blending_) {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    if (!skyDrawn_) Sky();
    if (s_.flushEvery) glFlush();  // drawn while the widgets are laid out
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }

 private:
  // Past the end of the fog a thing is the horizon's colour, and one a few
  // pixels across is not worth its draw: nothing to draw.
  bool Visible(const glm::vec4& sphere) const {
    float far = glm::length(glm::vec3(sphere) - eye_);
    return seen_.Sees(sphere) && far - sphere.w <= L_.fog.y && sphere.w >= far * 0.002f;
  }

  // `shadowed`: whether the sun's square reaches it; -1: found from its sphere.
  void Draw(const DrawItem& it, int shadowed = -1) {
    if (it.instances) {
      shown_.clear();
      for (const Instance& in : *it.instances)
        if (Visible(MeshSphere(*it.mesh, in.model))) shown_.push_back(in);
      if (shown_.empty()) return;
    }
    if (it.closed != culling_) {
      if (it.closed) glEnable(GL_CULL_FACE);
      else glDisable(GL_CULL_FACE);
      culling_ = it.closed;
    }
    if (culling_) {
      bool turned = (glm::determinant(glm::mat3(it.model)) < 0) != mirrored_;
      GLenum want = turned ? GL_CCW : GL_CW;
      if (want != front_) glFrontFace(front_ = want);
    }
    if (shadowed < 0) shadowed = ShadowReaches(light_, it.Sphere());
    int look = (it.tex ? kLitTextured : 0) | (shadowed ? kLitShadowed : 0);
    if (look != look_) glUseProgram(s_.lit[look_ = look].id);
    const LitProgram& P = s_.lit[look];
    glUniform4f(P.color, 1, 1, 1, it.color.a);
    glUniform3fv(P.emissive, 1, glm::value_ptr(it.emissive));
    glUniform2fv(P.uvScale, 1, glm::value_ptr(it.uvScale));
    glUniform1f(P.worldUv, it.faceUv ? 2.0f : it.worldUv ? 1.0f : 0.0f);
    if (it.decal != decal_) {
      // Paint on a floor, a floor on a box's top: pulled towards the eye by
      // whole depth steps, so coplanar surfaces never share a depth.
      if (it.decal) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f * it.decal, -4.0f * it.decal);
      } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
      decal_ = it.decal;
    }
    glBindTexture(GL_TEXTURE_2D, it.tex);
    if (it.instances) {
      DrawInstanced(*it.mesh, s_.instances, shown_);
      Count(static_cast<long>(it.mesh->count / 3) * static_cast<long>(shown_.size()));
      return;
    }
    SetLook(it.model, glm::vec3(it.color), it.specular, it.shininess);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    Count(it.mesh->count / 3);
  }
  void Count(long triangles) {
    sinceFlush_ += triangles;
    if (!s_.counts) return;
    ++s_.counts->draws;
    s_.counts->triangles += triangles;
  }

  // The ground everything stands on, a little below the scene's own floors:
  // the part the sun's square reaches, with the shadow's lookup, and the
  // rest round it without. Corners on whole metres, so that the pieces'
  // shared edges come out of the shader the same and leave no crack.
  void Ground() {
    const float y = -0.62f, half = 750;
    glm::vec2 lo = glm::floor(glm::vec2(eye_.x, eye_.z)) - half, hi = lo + 2 * half, slo, shi;
    ShadowFootprint(light_, y, slo, shi);
    slo = glm::clamp(slo, lo, hi), shi = glm::clamp(shi, lo, hi);
    auto piece = [&](glm::vec2 a, glm::vec2 b, bool shadowed) {
      if (b.x <= a.x || b.y <= a.y) return;
      glm::vec2 mid = (a + b) * 0.5f, size = b - a;
      DrawItem ground{.mesh = s_.plane,
                      .model = glm::scale(glm::translate(glm::mat4(1), {mid.x, y, mid.y}), {size.x, 1, size.y}),
                      .color = Linear(0.36f, 0.5f, 0.32f, 1),
                      .tex = s_.grass,
                      .uvScale = {0.2f, 0.2f},
                      .worldUv = true,
                      .specular = 0.02f};
      Draw(ground, shadowed);
    };
    if (slo.x >= shi.x || slo.y >= shi.y) {
      piece(lo, hi, false);
      return;
    }
    piece(slo, shi, true);
    piece(lo, {slo.x, hi.y}, false);
    piece({shi.x, lo.y}, hi, false);
    piece({slo.x, lo.y}, {shi.x, slo.y}, false);
    piece({slo.x, shi.y}, {shi.x, hi.y}, false);
  }

  // The ground, then the sky behind all.
  void Sky() {
    Ground();
    glDisable(GL_CULL_FACE);
    culling_ = false;
    skyDrawn_ = true;
    glm::mat4 inv = glm::inverse(vp_);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    int rows[2];
    if (!SkyRows(inv, eye_, vp[3], rows)) return;
    // A software renderer pays for every pixel a triangle covers, even those
    // the depth test turns away: below the horizon the ground covers the sky.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp[0], vp[1] + rows[0], vp[2], rows[1] - rows[0]);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(s_.sky);
    glUniformMatrix4fv(glGetUniformLocation(s_.sky, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(glGetUniformLocation(s_.sky, "uEye"), 1, glm::value_ptr(eye_));
    glUniform3fv(glGetUniformLocation(s_.sky, "uZenith"), 1, glm::value_ptr(L_.zenith));
    glUniform3fv(glGetUniformLocation(s_.sky, "uHorizon"), 1, glm::value_ptr(L_.horizon));
    glUniform3fv(glGetUniformLocation(s_.sky, "uGroundAmb"), 1, glm::value_ptr(L_.groundAmb));
    glBindVertexArray(s_.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    Count(1);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    look_ = -1;  // the next item's program is bound again
  }

  const PassSetup& s_;
  const Light& L_;
  glm::mat4 light_{1};
  int look_ = -1;        // the lit program in use
  long sinceFlush_ = 0;  // triangles sent since the rasterizer was last handed its work
  glm::mat4 vp_;
  Frustum seen_{vp_};
  glm::vec3 eye_;
  std::vector<Instance> shown_;  // an instanced item's instances in view
  bool mirrored_;
  bool culling_ = false, blending_ = false, skyDrawn_ = false;
  GLenum front_ = GL_CW;
  int decal_ = 0;
};

}  // namespace

void DrawPass(const PassSetup& s, const std::vector<DrawItem>& items, const glm::mat4& view, const glm::mat4& proj,
              const glm::vec3& eye, const glm::mat4& light, bool mirrored) {
  LitPass pass(s, proj * view, eye, mirrored);
  pass.Begin(light);
  pass.Items(items);
}

}  // namespace front
