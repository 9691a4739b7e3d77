/*
 * Keeps a vertex array, a vertex buffer and an index buffer for each mesh, keyed by the mesh's
 * address. Bind finds or builds the entry through Upload, then points the per-instance attributes
 * at the caller's buffer. Entries do not keep their mesh alive; Collect frees the GL objects of
 * those that are gone. Uploading, binding and freeing all need the GL context current.
 */
#include "engine/render/gl/GlMeshCache.h"

#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/gl/DrawList.h"
#include "engine/render/gl/Gl.h"

namespace eng::gl {

namespace {
// Locations 0 to 2 carry position, normal and texture coordinates. An InstanceData is a four-vec4
// matrix and one more vec4, so it takes locations 3 to 7.
constexpr GLuint kFirstInstanceAttribute = 3;
constexpr GLuint kToonInstanceVec4s = sizeof(InstanceData) / sizeof(Vec4);
static_assert(sizeof(InstanceData) == kToonInstanceVec4s * sizeof(Vec4));
constexpr GLuint kModelVec4s = 4;
}  // namespace

GlMeshCache::~GlMeshCache() {
  for (auto& [key, e] : entries_) Release(e);
}

void GlMeshCache::Release(Entry& e) {
  glDeleteVertexArrays(1, &e.vao);
  glDeleteBuffers(1, &e.vbo);
  glDeleteBuffers(1, &e.ibo);
}

// A mesh still alive at its address gets its stored entry back without a look at its data, so
// changes made to it after the first upload do not reach the GPU.
GlMeshCache::Entry& GlMeshCache::Upload(const std::shared_ptr<const Mesh>& mesh) {
  auto it = entries_.find(mesh.get());
  if (it != entries_.end()) {
    // The same address may now hold another mesh once the first was freed.
    if (it->second.mesh.lock() == mesh) return it->second;
    Release(it->second);
    entries_.erase(it);
  }
  Entry e;
  e.mesh = mesh;
  const size_t n = mesh->positions.size();
  std::vector<float> vertices;
  vertices.reserve(n * 8);
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p = mesh->positions[i];
    // Missing normals point up and missing texture coordinates are zero, so each vertex still
    // fills the eight floats the stride counts on.
    const Vec3 nrm = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0, 1, 0);
    const Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0, 0);
    vertices.insert(vertices.end(), {p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, uv.x, uv.y});
  }
  glGenVertexArrays(1, &e.vao);
  glBindVertexArray(e.vao);
  glGenBuffers(1, &e.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
               vertices.data(), GL_STATIC_DRAW);
  constexpr GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(6 * sizeof(float)));
  // A divisor of 1 advances these attributes once per instance. The vertex array remembers it, so
  // Bind need not set it again.
  for (GLuint a = 0; a < kToonInstanceVec4s; ++a)
    glVertexAttribDivisor(kFirstInstanceAttribute + a, 1);
  glGenBuffers(1, &e.ibo);
  // The vertex array records this binding too, so it has to be made while e.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  e.indexCount = static_cast<int>(mesh->indices.size());
  return entries_[mesh.get()] = e;
}

int GlMeshCache::Bind(const std::shared_ptr<const Mesh>& mesh, unsigned instanceBuffer,
                      InstanceLayout layout, size_t offset) {
  Entry& e = Upload(mesh);
  glBindVertexArray(e.vao);
  // glVertexAttribPointer captures the buffer bound at the time of the call, so this comes before
  // the loop. Attributes 0 to 2 keep the mesh's own buffer.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  const GLuint used = layout == InstanceLayout::Toon ? kToonInstanceVec4s : kModelVec4s;
  const GLsizei stride =
      layout == InstanceLayout::Toon ? sizeof(InstanceData) : static_cast<GLsizei>(sizeof(Mat4));
  // Both layouts share one vertex array, so all five locations are set each time: a model-only
  // bind uses 3 to 6 and switches off 7, which an earlier Toon bind may have left on.
  for (GLuint a = 0; a < kToonInstanceVec4s; ++a) {
    const GLuint location = kFirstInstanceAttribute + a;
    if (a < used) {
      glEnableVertexAttribArray(location);
      // The offset is in bytes and selects the first instance: with 80-byte Toon instances, 160
      // starts at the third, and location 4 reads from 176.
      glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offset + a * sizeof(Vec4)));
    } else {
      glDisableVertexAttribArray(location);
    }
  }
  return e.indexCount;
}

void GlMeshCache::Collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.mesh.expired()) {
      // The GL names live in the entry, so they are deleted before it is erased.
      Release(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng::gl
