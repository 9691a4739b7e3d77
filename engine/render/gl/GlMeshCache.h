#pragma once

#include <memory>
#include <unordered_map>

namespace eng {
class Mesh;
}

namespace eng::gl {

// Which per-instance attributes a draw reads from its instance buffer.
enum class InstanceLayout { Toon, ModelOnly };

// The GPU copy of each mesh drawn: one vertex array with interleaved position,
// normal and texture coordinate, and its index buffer. A mesh is uploaded the first
// time it is drawn and dropped when nothing holds it any more.
class GlMeshCache {
 public:
  GlMeshCache() = default;
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  // Binds the mesh's vertex array with its instance attributes reading
  // instanceBuffer from byte offset; returns the index count. Leaves instanceBuffer
  // bound as the GL_ARRAY_BUFFER.
  int Bind(const std::shared_ptr<const Mesh>& mesh, unsigned instanceBuffer, InstanceLayout layout,
           size_t offset);
  // Releases meshes whose owners are gone.
  void Collect();

 private:
  struct Entry {
    std::weak_ptr<const Mesh> mesh;
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  Entry& Upload(const std::shared_ptr<const Mesh>& mesh);
  static void Release(Entry& e);

  std::unordered_map<const Mesh*, Entry> entries_;
};

}  // namespace eng::gl
