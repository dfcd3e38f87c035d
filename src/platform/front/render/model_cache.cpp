/*
 * Loads model files through assimp, converts them to the game's mirrored frame and keeps the
 * uploaded result by relative path. Get is the way in: it checks the file, has ReadModel fill a
 * ModelData, has BuildModel turn that into a Model, then stores it and loads any lower-detail
 * files beside it. Inside ReadModel a Reader runs Materials, Meshes and Nodes in that order, as
 * each uses what the one before left in the output. Failures are remembered too, with their
 * message.
 */
#include "platform/front/render/model_cache.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace front {

namespace {

namespace fs = std::filesystem;

glm::mat4 ToGlm(const aiMatrix4x4& m) {
  // assimp's matrices are row-major.
  return glm::transpose(glm::make_mat4(&m.a1));
}

// Borrows the scene and writes straight into the caller's ModelData, so it must be done before the
// import is released.
struct Reader {
  const aiScene* scene;
  std::string label, dir, dataDir;
  ModelData& out;
  std::string err;

  bool Image(const aiMaterial& mat, aiTextureType type, Picture& pic) {
    aiString path;
    // Having no texture of this type is not an error: `pic` stays empty, which is how Materials
    // knows to try the next type.
    if (mat.GetTexture(type, 0, &path) != AI_SUCCESS) return true;
    std::string e;
    if (const aiTexture* t = scene->GetEmbeddedTexture(path.C_Str())) {
      // In assimp a height of 0 means the texture is still a compressed image, with mWidth its
      // size in bytes; otherwise it is raw texels.
      if (t->mHeight == 0) {
        if (!DecodeImage(reinterpret_cast<const unsigned char*>(t->pcData), t->mWidth, pic, e)) {
          err = label + ": image " + path.C_Str() + ": " + e;
          return false;
        }
      } else {
        pic.width = static_cast<int>(t->mWidth);
        pic.height = static_cast<int>(t->mHeight);
        pic.rgba.resize(static_cast<size_t>(pic.width) * pic.height * 4);
        for (size_t i = 0; i < static_cast<size_t>(pic.width) * pic.height; ++i) {
          // Copied by field, because aiTexel does not store its channels in RGBA order.
          const aiTexel& x = t->pcData[i];
          pic.rgba[i * 4 + 0] = x.r;
          pic.rgba[i * 4 + 1] = x.g;
          pic.rgba[i * 4 + 2] = x.b;
          pic.rgba[i * 4 + 3] = x.a;
        }
      }
      return true;
    }
    // An image beside the model, which must stay inside the data folder.
    std::string name = path.C_Str();
    std::error_code ec;
    // Resolves links and `..` before the comparison, and works even when the file does not exist,
    // so that case is reported by ReadImageFile.
    fs::path full = fs::weakly_canonical(fs::path(dir) / name, ec);
    fs::path root = fs::weakly_canonical(dataDir, ec);
    auto rel = full.lexically_relative(root);
    // With a model in data/models, `../tex/a.png` comes out as `tex/a.png` and passes, while
    // `../../a.png` comes out as `../a.png` and is refused. An absolute name is refused even if it
    // points inside.
    if (fs::path(name).is_absolute() || rel.empty() || *rel.begin() == "..") {
      err = label + ": image " + name + " is outside the data folder";
      return false;
    }
    if (!ReadImageFile(full.string(), pic, e)) {
      err = label + ": image " + name + ": " + e;
      return false;
    }
    return true;
  }

  bool Materials() {
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
      const aiMaterial& m = *scene->mMaterials[i];
      ModelData::Material r;
      aiString name;
      if (m.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) r.name = name.C_Str();
      aiColor4D c;
      // The diffuse colour is asked for only when there is no base colour.
      if (m.Get(AI_MATKEY_BASE_COLOR, c) == AI_SUCCESS || m.Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS)
        r.color = {c.r, c.g, c.b, c.a};
      float opacity = 1;
      // Opacity can only lower the alpha: a colour of alpha 0.5 with opacity 1 stays at 0.5.
      if (m.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < r.color.a) r.color.a = opacity;
      float metal = 0, rough = 0.6f;
      m.Get(AI_MATKEY_METALLIC_FACTOR, metal);
      m.Get(AI_MATKEY_ROUGHNESS_FACTOR, rough);
      // The lower limit also keeps the division below away from zero.
      rough = std::clamp(rough, 0.05f, 1.0f);
      // A Blinn-Phong lobe standing in for the metal/rough one: smooth is sharp and bright.
      r.specular = std::clamp((1 - rough) * 0.6f + metal * 0.3f, 0.02f, 0.9f);
      r.shininess = std::clamp(2 / (rough * rough * rough * rough) - 2, 4.0f, 256.0f);
      aiColor3D e;
      if (m.Get(AI_MATKEY_COLOR_EMISSIVE, e) == AI_SUCCESS) r.emissive = {e.r, e.g, e.b};
      if (!Image(m, aiTextureType_BASE_COLOR, r.base)) return false;
      if (r.base.empty() && !Image(m, aiTextureType_DIFFUSE, r.base)) return false;
      out.materials.push_back(std::move(r));
    }
    // Meshes clamps its material index to the last entry, so there must be at least one.
    if (out.materials.empty()) out.materials.emplace_back();
    return true;
  }

  void Meshes() {
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
      const aiMesh& a = *scene->mMeshes[i];
      ModelData::Mesh m;
      m.material = std::min<int>(static_cast<int>(a.mMaterialIndex), static_cast<int>(out.materials.size()) - 1);
      m.data.vertices.reserve(a.mNumVertices);
      for (unsigned v = 0; v < a.mNumVertices; ++v) {
        // x mirrored into the game's frame.
        Vertex x{-a.mVertices[v].x, a.mVertices[v].y, a.mVertices[v].z, 0, 1, 0, 0, 0};
        if (a.mNormals) {
          x.nx = -a.mNormals[v].x;
          x.ny = a.mNormals[v].y;
          x.nz = a.mNormals[v].z;
        }
        if (a.mTextureCoords[0]) {
          x.u = a.mTextureCoords[0][v].x;
          x.v = a.mTextureCoords[0][v].y;
        }
        // Baked occlusion comes as a grey vertex colour.
        if (a.mColors[0])
          x.ao = std::clamp((a.mColors[0][v].r + a.mColors[0][v].g + a.mColors[0][v].b) / 3, 0.0f, 1.0f);
        m.data.vertices.push_back(x);
      }
      for (unsigned f = 0; f < a.mNumFaces; ++f) {
        const aiFace& face = a.mFaces[f];
        if (face.mNumIndices != 3) continue;  // points and lines left by the exporter
        // The mirror turns the winding round; put it back.
        m.data.indices.insert(m.data.indices.end(), {face.mIndices[0], face.mIndices[2], face.mIndices[1]});
      }
      // Pushed even when it has no triangles, because nodes refer to meshes by their place in the
      // scene's list; Nodes skips the empty ones.
      out.meshes.push_back(std::move(m));
    }
  }

  void Nodes(const aiNode& n, const glm::mat4& parent, bool& any) {
    // The node's transform seen in the mirrored frame: S * M * S.
    const glm::mat4 s = glm::scale(glm::mat4(1), {-1, 1, 1});
    // The vertices are already mirrored, so the first S of S * M * S undoes that, M acts in the
    // file's frame and the last S mirrors again. A move of (2, 0, 0) becomes (-2, 0, 0). Down a
    // chain of nodes the inner S * S pairs cancel.
    glm::mat4 here = parent * (s * ToGlm(n.mTransformation) * s);
    // Unnamed nodes are left out, and of nodes sharing a name the last visited wins.
    if (n.mName.length) out.nodes[n.mName.C_Str()] = here;
    for (unsigned i = 0; i < n.mNumMeshes; ++i) {
      int mesh = static_cast<int>(n.mMeshes[i]);
      if (out.meshes[static_cast<size_t>(mesh)].data.indices.empty()) continue;
      out.parts.push_back({mesh, here});
      for (const Vertex& v : out.meshes[static_cast<size_t>(mesh)].data.vertices) {
        glm::vec3 p = glm::vec3(here * glm::vec4(v.px, v.py, v.pz, 1));
        // `any` is shared by the whole recursion: the first vertex sets the box outright, so the
        // starting values of lo and hi never stretch it. It also tells ReadModel whether anything
        // can be drawn.
        out.lo = any ? glm::min(out.lo, p) : p;
        out.hi = any ? glm::max(out.hi, p) : p;
        any = true;
      }
    }
    for (unsigned i = 0; i < n.mNumChildren; ++i) Nodes(*n.mChildren[i], here, any);
  }
};

}  // namespace

// Clears `out` first and may leave it partly filled on failure, so use it only when this returns
// true.
bool ReadModel(const std::string& path, const std::string& label, const std::string& dataDir, ModelData& out,
               std::string& err) {
  out = {};
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    err = label + ": no such model file";
    return false;
  }
  // FlipUVs keeps glTF's own texture origin (top left), as pictures are uploaded.
  const aiScene* s = aiImportFile(path.c_str(), aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_FlipUVs |
                                                    aiProcess_ValidateDataStructure | aiProcess_SortByPType);
  if (!s) {
    std::string why = aiGetErrorString();
    if (why.empty()) why = "not a model assimp can read";
    err = label + ": " + why;
    return false;
  }
  Reader r{s, label, fs::path(path).parent_path().string(), dataDir, out, {}};
  bool ok = r.Materials();
  if (ok) {
    r.Meshes();
    bool any = false;
    if (s->mRootNode) r.Nodes(*s->mRootNode, glm::mat4(1), any);
    if (!any) {
      r.err = label + ": nothing to draw (no triangles)";
      ok = false;
    }
  }
  // Reached on success and failure alike once the import has worked. The Reader's message is its
  // own string and outlives the scene.
  aiReleaseImport(s);
  if (!ok) err = r.err;
  return ok;
}

// Without `upload` it makes no GL calls: meshes get their count and bounding sphere but no
// buffers, and textures are 0.
std::unique_ptr<Model> BuildModel(const ModelData& d, bool upload) {
  auto m = std::make_unique<Model>();
  m->meshes.reserve(d.meshes.size());
  for (auto& x : d.meshes) {
    GpuMesh g;
    g.count = static_cast<GLsizei>(x.data.indices.size());
    Bound(x.data, g);
    m->meshes.push_back(upload ? UploadMesh(x.data) : g);
    m->triangles += x.data.indices.size() / 3;
  }
  for (auto& x : d.materials)
    m->materials.push_back({x.name, x.color, x.emissive, upload ? UploadTexture(x.base) : 0, x.specular, x.shininess});
  // Parts point into m->meshes, so this runs after the last mesh is added, and that vector must
  // not grow later. Moving the unique_ptr leaves the pointers good.
  for (auto& p : d.parts)
    m->parts.push_back(
        {&m->meshes[static_cast<size_t>(p.mesh)], d.meshes[static_cast<size_t>(p.mesh)].material, p.local});
  m->nodes = d.nodes;
  m->lo = d.lo;
  m->hi = d.hi;
  return m;
}

// Deletes GL objects, so the context that made them must still be current.
ModelCache::~ModelCache() {
  for (auto& [n, m] : models_) {
    for (GpuMesh& g : m->meshes) FreeMesh(g);
    for (auto& mat : m->materials) {
      if (mat.base) glDeleteTextures(1, &mat.base);
    }
  }
}

bool ModelCache::Check(const std::string& dataDir, const std::string& rel, std::string& err) {
  return Get(dataDir, rel, err) != nullptr;
}

// The pointer belongs to the cache and stays good while its entry does, since the map holds each
// Model by unique_ptr. A path that failed once gives the same message again without another look
// at the disk.
const Model* ModelCache::Get(const std::string& dataDir, const std::string& rel, std::string& err) {
  if (auto it = models_.find(rel); it != models_.end()) return it->second.get();
  if (auto f = failed_.find(rel); f != failed_.end()) {
    err = f->second;
    return nullptr;
  }
  // The engine's frame check first: the same words as a headless run.
  ModelData d;
  if (!eng::CheckGlbFile(dataDir, rel, err) ||
      !ReadModel(dataDir + "/models/" + rel, "data/models/" + rel, dataDir, d, err)) {
    failed_[rel] = err;
    return nullptr;
  }
  auto m = BuildModel(d, true);
  // Taken before the move below empties `m`.
  const Model* out = m.get();
  models_.emplace(rel, std::move(m));
  // Its lower-detail files, where the art has them, now with it: the frame
  // that first draws a car far off then reads nothing.
  for (int level = 1; level <= eng::kModelLods; ++level) {
    // A separate `e` keeps a lower-detail file's failure out of the caller's `err`: the full model
    // still counts as loaded.
    std::string low = eng::LodModelPath(rel, level), e;
    std::error_code ec;
    // This calls Get again, which runs the same loop for the lower file. The model above is
    // already in the map by now, so a path leading back to it is not loaded twice.
    if (low != rel && !models_.count(low) && fs::is_regular_file(dataDir + "/models/" + low, ec)) Get(dataDir, low, e);
  }
  return out;
}

}  // namespace front
