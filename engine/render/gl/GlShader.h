#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng::gl {

// One linked shader program. Sources are written once within GLSL ES 3.00; the
// version line is chosen here for the current context, desktop GL or GL ES.
class GlShader {
 public:
  GlShader() = default;
  ~GlShader();
  GlShader(const GlShader&) = delete;
  GlShader& operator=(const GlShader&) = delete;

  // The version line and default precisions put before every source.
  static std::string Preamble();
  // Reads a source file under the asset root's "Shaders" folder; false with the
  // path in error when it cannot be read.
  static bool ReadSource(std::string_view relativePath, std::string& text, std::string& error);

  // One piece of a stage's source, with the file under "Shaders" it came from.
  struct Source {
    std::string file;
    std::string text;
  };
  // Compiles the pieces of each stage in order and links; on failure error names the
  // program, the stage and the driver's log, each of its complaints at its file and line.
  bool Build(std::string name, const std::vector<Source>& vertex,
             const std::vector<Source>& fragment, std::string& error);
  // Reads each stage from its one file under "Shaders" and builds them.
  bool BuildFiles(std::string name, const std::string& vertexFile, const std::string& fragmentFile,
                  std::string& error);

  const std::string& name() const { return name_; }
  unsigned id() const { return program_; }
  void Use() const;
  // -1 for a uniform the driver dropped as unused; setting it is then a no-op.
  int Uniform(const char* uniformName) const;

 private:
  std::string name_;
  unsigned program_ = 0;
  mutable std::unordered_map<std::string, int> uniforms_;
};

}  // namespace eng::gl
