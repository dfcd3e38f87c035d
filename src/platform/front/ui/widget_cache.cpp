#include "platform/front/ui/widget_cache.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "platform/engine/components.h"
#include "platform/front/gl/gl.h"
#include "platform/front/ui/widgets.h"

namespace front {

namespace {

// Frames in a row a widget must draw the same before it comes from a
// texture: at least two, and longer than it last stayed the same (up to a
// limit), so that what changes every frame or every second (a clock) stays
// drawn as it is instead of redrawing its texture each time.
constexpr int kSettleFrames = 2, kMostSettleFrames = 90;
// Textures at most; still widgets past them draw as they are.
constexpr size_t kMaxLayers = 4;
// Frames a texture stays unused before it goes.
constexpr int kIdleFrames = 120;

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull, kFnvPrime = 0x100000001b3ull;

uint64_t HashBytes(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, b + i, 8);
    h = (h ^ word) * kFnvPrime;
  }
  for (; i < n; ++i) h = (h ^ b[i]) * kFnvPrime;
  return h;
}

template <class T>
uint64_t HashValue(uint64_t h, const T& v) {
  return HashBytes(h, &v, sizeof v);
}

// What a list draws: its vertices, indices and each command's texture and clip.
uint64_t HashList(const ImDrawList& dl) {
  uint64_t h = kFnvBasis;
  h = HashBytes(h, dl.VtxBuffer.Data, static_cast<size_t>(dl.VtxBuffer.Size) * sizeof(ImDrawVert));
  h = HashBytes(h, dl.IdxBuffer.Data, static_cast<size_t>(dl.IdxBuffer.Size) * sizeof(ImDrawIdx));
  for (const ImDrawCmd& c : dl.CmdBuffer) {
    if (!c.ElemCount) continue;
    h = HashValue(h, reinterpret_cast<uintptr_t>(c.TextureId));
    h = HashValue(h, c.ClipRect);
    h = HashValue(h, c.ElemCount);
    h = HashValue(h, c.IdxOffset);
  }
  return h;
}

// The pixels a list's vertices reach, on the screen.
Box Bounds(const ImDrawList& dl, int w, int h) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const ImDrawVert& v : dl.VtxBuffer) {
    x0 = std::min(x0, v.pos.x);
    y0 = std::min(y0, v.pos.y);
    x1 = std::max(x1, v.pos.x);
    y1 = std::max(y1, v.pos.y);
  }
  Box b{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)),
        static_cast<int>(std::ceil(y1))};
  b.x0 = std::clamp(b.x0, 0, w);
  b.x1 = std::clamp(b.x1, 0, w);
  b.y0 = std::clamp(b.y0, 0, h);
  b.y1 = std::clamp(b.y1, 0, h);
  return b;
}

// A list's triangles added to another, as if drawn there.
void Append(ImDrawList* dst, const ImDrawList& src) {
  for (const ImDrawCmd& c : src.CmdBuffer) {
    if (!c.ElemCount || c.UserCallback) continue;
    const ImDrawIdx* idx = src.IdxBuffer.Data + c.IdxOffset;
    unsigned lo = ~0u, hi = 0;
    for (unsigned i = 0; i < c.ElemCount; ++i) {
      lo = std::min<unsigned>(lo, idx[i]);
      hi = std::max<unsigned>(hi, idx[i]);
    }
    const int count = static_cast<int>(hi - lo + 1);
    dst->PushClipRect({c.ClipRect.x, c.ClipRect.y}, {c.ClipRect.z, c.ClipRect.w});
    dst->PushTextureID(c.TextureId);
    dst->PrimReserve(static_cast<int>(c.ElemCount), count);
    const unsigned base = dst->_VtxCurrentIdx;
    std::memcpy(dst->_VtxWritePtr, src.VtxBuffer.Data + c.VtxOffset + lo, count * sizeof(ImDrawVert));
    dst->_VtxWritePtr += count;
    dst->_VtxCurrentIdx += static_cast<unsigned>(count);
    for (unsigned i = 0; i < c.ElemCount; ++i) dst->_IdxWritePtr[i] = static_cast<ImDrawIdx>(base + idx[i] - lo);
    dst->_IdxWritePtr += c.ElemCount;
    dst->PopTextureID();
    dst->PopClipRect();
  }
}

// The cover cut to the tiles of it where the layer drew something (reading
// its texture back once, when it is drawn): the clear corners of a round
// picture, the gaps between a caption's words are not blended every frame.
constexpr int kTile = 16;

std::vector<Box> Trimmed(const std::vector<Box>& cover, int screenH) {
  if (cover.empty()) return cover;
  Box all = cover.front();
  for (const Box& b : cover)
    all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
  const int w = all.x1 - all.x0, h = all.y1 - all.y0;
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  GLint pack = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(all.x0, screenH - all.y1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glPixelStorei(GL_PACK_ALIGNMENT, pack);
  // Rows come bottom up: screen row y is row all.y1 - 1 - y.
  auto drawn = [&](const Box& t) {
    for (int y = t.y0; y < t.y1; ++y) {
      const unsigned char* row = &px[(static_cast<size_t>(all.y1 - 1 - y) * w + (t.x0 - all.x0)) * 4];
      for (int x = 0; x < t.x1 - t.x0; ++x)
        if (row[x * 4 + 3]) return true;
    }
    return false;
  };
  std::vector<Box> kept;
  for (const Box& b : cover)
    for (int ty = b.y0 / kTile * kTile; ty < b.y1; ty += kTile)
      for (int tx = b.x0 / kTile * kTile; tx < b.x1; tx += kTile) {
        const Box t{std::max(tx, b.x0), std::max(ty, b.y0), std::min(tx + kTile, b.x1), std::min(ty + kTile, b.y1)};
        if (drawn(t)) kept.push_back(t);
      }
  return DisjointCover(kept);
}

// A texture's pixels hold colour already weighed by its cover (ImGui blends
// alpha as one minus what it covers): they go on the screen as they are.
void PremultipliedBlend(const ImDrawList*, const ImDrawCmd*) {
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

ImTextureID TexId(unsigned t) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t)); }

// The pictures cameras draw into: a widget showing one changes with the view.
std::set<std::string> CameraPictures(eng::World& w) {
  std::set<std::string> out;
  if (const eng::TypeInfo* ct = w.registry().Find<eng::Camera>())
    for (eng::Component* c : w.InstancesOf(*ct))
      if (auto* cam = static_cast<eng::Camera*>(c); !cam->target.empty()) out.insert(cam->target);
  return out;
}

const std::string* PictureOf(const eng::Object& o) {
  if (auto* i = o.Get<eng::Image>(); i && i->enabled() && !i->picture.empty()) return &i->picture;
  if (auto* s = o.Get<eng::SpriteRenderer>(); s && s->enabled() && !s->picture.empty()) return &s->picture;
  return nullptr;
}

}  // namespace

WidgetLayerSwitches& WidgetLayer() {
  static WidgetLayerSwitches s;
  return s;
}

WidgetLayerCounts& LastWidgetLayer() {
  static WidgetLayerCounts c;
  return c;
}

double DrawnArea(const ImDrawList& dl, float screenW, float screenH) {
  // Each triangle cut to the screen (a panel larger than the screen, so
  // that it covers any shape of one, is drawn only where the screen is).
  struct P {
    float x, y;
  };
  auto clip = [](std::vector<P>& poly, std::vector<P>& tmp, auto inside, auto cross) {
    tmp.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const P a = poly[i], b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) tmp.push_back(a);
      if (ia != ib) tmp.push_back(cross(a, b));
    }
    poly.swap(tmp);
  };
  auto atX = [](float x) { return [x](P a, P b) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; }; };
  auto atY = [](float y) { return [y](P a, P b) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; }; };
  std::vector<P> poly, tmp;
  double area = 0;
  for (const ImDrawCmd& c : dl.CmdBuffer) {
    if (c.UserCallback) continue;
    const ImDrawIdx* idx = dl.IdxBuffer.Data + c.IdxOffset;
    const ImDrawVert* v = dl.VtxBuffer.Data + c.VtxOffset;
    for (unsigned i = 0; i + 2 < c.ElemCount; i += 3) {
      poly = {{v[idx[i]].pos.x, v[idx[i]].pos.y},
              {v[idx[i + 1]].pos.x, v[idx[i + 1]].pos.y},
              {v[idx[i + 2]].pos.x, v[idx[i + 2]].pos.y}};
      clip(
          poly, tmp, [](P p) { return p.x >= 0; }, atX(0));
      clip(
          poly, tmp, [&](P p) { return p.x <= screenW; }, atX(screenW));
      clip(
          poly, tmp, [](P p) { return p.y >= 0; }, atY(0));
      clip(
          poly, tmp, [&](P p) { return p.y <= screenH; }, atY(screenH));
      double twice = 0;
      for (size_t k = 0; k < poly.size(); ++k) {
        const P a = poly[k], b = poly[(k + 1) % poly.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
      }
      area += std::abs(twice) * 0.5;
    }
  }
  return area;
}

std::vector<Box> DisjointCover(const std::vector<Box>& boxes) {
  std::vector<int> ys;
  for (const Box& b : boxes)
    if (b.x0 < b.x1 && b.y0 < b.y1) {
      ys.push_back(b.y0);
      ys.push_back(b.y1);
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Box> out;
  std::vector<std::pair<int, int>> spans, last;
  size_t lastStart = 0;  // where the previous band's boxes begin in `out`
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const int y0 = ys[k], y1 = ys[k + 1];
    spans.clear();
    for (const Box& b : boxes)
      if (b.x0 < b.x1 && b.y0 <= y0 && b.y1 >= y1) spans.emplace_back(b.x0, b.x1);
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> merged;
    for (auto s : spans) {
      if (!merged.empty() && s.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, s.second);
      else merged.push_back(s);
    }
    // A band like the one above it (and touching it) lengthens its boxes.
    if (!merged.empty() && merged == last && out.size() - lastStart == merged.size() && out.back().y1 == y0) {
      for (size_t i = lastStart; i < out.size(); ++i) out[i].y1 = y1;
      continue;
    }
    lastStart = out.size();
    for (auto [x0, x1] : merged) out.push_back({x0, y0, x1, y1});
    last = merged;
  }
  return out;
}

void WidgetCache::Target::Size(int width, int height) {
  if (fbo && w == width && h == height) return;
  if (!fbo) {
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &color);
  }
  w = width;
  h = height;
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
}

void WidgetCache::Target::Free() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteTextures(1, &color);
  *this = {};
}

WidgetCache::WidgetCache() = default;
WidgetCache::~WidgetCache() = default;

void WidgetCache::Free() {
  for (Layer& l : layers_) l.target.Free();
  layers_.clear();
}

ImDrawList& WidgetCache::Scratch(size_t i) {
  while (scratch_.size() <= i) scratch_.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
  ImDrawList& dl = *scratch_[i];
  dl._ResetForNewFrame();
  dl.PushTextureID(ImGui::GetIO().Fonts->TexID);
  dl.PushClipRectFullScreen();
  return dl;
}

void WidgetCache::Draw(ImDrawList* dl, ImFont* font, const std::vector<Widget>& ws, eng::World& w, Renderer& r,
                       float scale, int screenW, int screenH) {
  WidgetLayerCounts& counts = LastWidgetLayer();
  if (!WidgetLayer().cached) {
    DrawWidgets(dl, font, ws, w, r, scale);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  // Each widget drawn on its own, and known by what it drew.
  const std::set<std::string> cameras = CameraPictures(w);
  struct Drawn {
    uint64_t hash = 0;
    Box box;
    bool still = false;
  };
  std::vector<Drawn> drawn(ws.size());
  std::unordered_map<const eng::Object*, History> seen;
  seen.reserve(ws.size());
  for (size_t i = 0; i < ws.size(); ++i) {
    ImDrawList& s = Scratch(i);
    DrawWidget(&s, font, ws[i], w, r, scale);
    Drawn& d = drawn[i];
    if (s.VtxBuffer.empty()) continue;
    d.hash = HashList(s);
    const std::string* pic = PictureOf(*ws[i].object);
    // A picture by another name in the same texture is another picture.
    if (pic) d.hash = HashValue(d.hash, std::hash<std::string>{}(*pic));
    d.box = Bounds(s, screenW, screenH);
    History h{.hash = d.hash};
    if (auto it = history_.find(ws[i].object); it != history_.end()) {
      h = it->second;
      if (h.hash == d.hash) {
        ++h.sameFrames;
      } else {
        h = {.hash = d.hash, .sameFrames = 0, .gap = h.sameFrames + 1};
      }
    }
    seen[ws[i].object] = h;
    d.still = h.sameFrames >= std::clamp(h.gap + 1, kSettleFrames, kMostSettleFrames) &&
              !(pic && cameras.count(*pic)) && d.box.x0 < d.box.x1 && d.box.y0 < d.box.y1;
  }
  history_ = std::move(seen);

  // The order kept: a still widget joins the layer being made unless one
  // drawn as it is since that layer's place lies under it.
  struct Step {
    int widget = -1;  // drawn as it is
    int layer = -1;   // or a layer composited
  };
  struct Plan {
    std::vector<int> members;
    std::vector<Box> boxes;
    uint64_t key = kFnvBasis;
  };
  std::vector<Step> steps;
  std::vector<Plan> plans;
  std::vector<Box> liveSince;
  for (size_t i = 0; i < ws.size(); ++i) {
    const Drawn& d = drawn[i];
    if (!d.hash) continue;
    const bool blocked = std::any_of(liveSince.begin(), liveSince.end(),
                                     [&](const Box& b) { return b.Overlaps(d.box); });
    if (d.still && (!plans.empty() && !blocked)) {
      plans.back().members.push_back(static_cast<int>(i));
    } else if (d.still && plans.size() < kMaxLayers) {
      plans.push_back({});
      plans.back().members.push_back(static_cast<int>(i));
      steps.push_back({.layer = static_cast<int>(plans.size()) - 1});
      liveSince.clear();
    } else {
      steps.push_back({.widget = static_cast<int>(i)});
      liveSince.push_back(d.box);
    }
  }
  for (Plan& p : plans) {
    for (int m : p.members) {
      p.boxes.push_back(drawn[m].box);
      p.key = HashValue(p.key, drawn[m].hash);
    }
    p.key = HashValue(HashValue(p.key, screenW), screenH);
    p.boxes = DisjointCover(p.boxes);
  }

  counts.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Layers that hold what a plan wants keep it; the others are drawn again.
  if (layers_.size() < plans.size()) layers_.resize(plans.size());
  for (Layer& l : layers_) l.used = false;
  std::vector<Layer*> chosen(plans.size(), nullptr);
  for (size_t k = 0; k < plans.size(); ++k)
    for (Layer& l : layers_)
      if (!l.used && l.key == plans[k].key && !WidgetLayer().redrawn) {
        chosen[k] = &l;
        l.used = true;
        break;
      }
  GLint fbo = 0, viewport[4] = {};
  GLfloat clear[4] = {};
  GLboolean scissor = GL_FALSE;
  bool bound = false;
  for (size_t k = 0; k < plans.size(); ++k) {
    if (chosen[k]) continue;
    for (Layer& l : layers_)
      if (!l.used) {
        chosen[k] = &l;
        l.used = true;
        break;
      }
    Layer& l = *chosen[k];
    if (!bound) {
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
      glGetIntegerv(GL_VIEWPORT, viewport);
      glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
      scissor = glIsEnabled(GL_SCISSOR_TEST);
      bound = true;
    }
    l.target.Size(screenW, screenH);
    glBindFramebuffer(GL_FRAMEBUFFER, l.target.fbo);
    glViewport(0, 0, screenW, screenH);
    // Only the boxes composited are read: only they are cleared.
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    for (const Box& b : plans[k].boxes) {
      glScissor(b.x0, screenH - b.y1, b.x1 - b.x0, b.y1 - b.y0);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    std::vector<ImDrawList*> lists;
    ImDrawData data;
    for (int m : plans[k].members) {
      lists.push_back(scratch_[m].get());
      data.TotalVtxCount += scratch_[m]->VtxBuffer.Size;
      data.TotalIdxCount += scratch_[m]->IdxBuffer.Size;
      if (WidgetLayer().counted)
        counts.blendedPixels += DrawnArea(*scratch_[m], static_cast<float>(screenW), static_cast<float>(screenH));
    }
    data.Valid = true;
    data.CmdLists = lists.data();
    data.CmdListsCount = static_cast<int>(lists.size());
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(static_cast<float>(screenW), static_cast<float>(screenH));
    data.FramebufferScale = ImVec2(1, 1);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
    l.boxes = Trimmed(plans[k].boxes, screenH);
    l.key = plans[k].key;
    ++counts.redrawnLayers;
  }
  if (bound) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
  }

  // The layer in the widgets' order: its boxes from the texture (rows bottom up), each pixel once.
  for (const Step& s : steps) {
    if (s.widget >= 0) {
      Append(dl, *scratch_[s.widget]);
      ++counts.liveWidgets;
      continue;
    }
    const Plan& p = plans[s.layer];
    const Layer& l = *chosen[s.layer];
    const float fw = static_cast<float>(screenW), fh = static_cast<float>(screenH);
    dl->AddCallback(PremultipliedBlend, nullptr);
    for (const Box& b : l.boxes)
      dl->AddImage(TexId(l.target.color), {float(b.x0), float(b.y0)}, {float(b.x1), float(b.y1)},
                   {b.x0 / fw, 1 - b.y0 / fh}, {b.x1 / fw, 1 - b.y1 / fh});
    dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    counts.cachedWidgets += static_cast<int>(p.members.size());
    counts.quads += static_cast<int>(l.boxes.size());
    ++counts.layers;
  }
  // A texture no screen has wanted for a while goes (a phone's screen-sized one is megabytes).
  for (Layer& l : layers_) {
    l.idle = l.used ? 0 : l.idle + 1;
    if (l.idle > kIdleFrames && l.target.fbo) {
      l.target.Free();
      l.key = 0;
      l.boxes.clear();
    }
  }
}

}  // namespace front
