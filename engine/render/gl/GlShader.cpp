/*
 * Turns pieces of GLSL into one linked program and looks up its uniforms by name. BuildFiles reads
 * one file per stage and passes them to Build, which has Compile put the preamble and the numbered
 * pieces together for each stage. The same numbers let WithFiles name the right file in the
 * driver's log. Building, using and deleting a program need a current context, and Uniform makes
 * sense only after a successful Build, because it keeps the answers it gets.
 */
#include "engine/render/gl/GlShader.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/render/gl/Gl.h"

namespace eng::gl {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminating null and is 0 when there is no log, so at least one
  // zeroed byte is kept and the buffer reads as a C string either way.
  std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, text.data());
  else
    glGetShaderInfoLog(object, length, nullptr, text.data());
  std::string log(text.data());
  while (!log.empty() && (log.back() == '\n' || log.back() == '\0')) log.pop_back();
  return log.empty() ? "(the driver gave no message)" : log;
}

// The driver numbers each piece by the source number its #line gives it ("2:14(3): error");
// the log reads better with the piece's file in its place.
std::string WithFiles(const std::string& log, const std::vector<GlShader::Source>& pieces) {
  std::istringstream in(log);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    size_t piece = 0;
    const auto [colon, ec] = std::from_chars(line.data(), line.data() + line.size(), piece);
    // Accepts only a number, a colon and a digit; other lines of the log pass through as they are.
    // If piece 1 came from "a.frag", "1:14(3): error" becomes "Shaders/a.frag:14(3): error".
    const bool placed = ec == std::errc() && colon != line.data() + line.size() && *colon == ':' &&
                        colon + 1 != line.data() + line.size() &&
                        std::isdigit(static_cast<unsigned char>(colon[1]));
    if (placed && piece < pieces.size())
      line =
          "Shaders/" + pieces[piece].file + line.substr(static_cast<size_t>(colon - line.data()));
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

// The caller owns the shader returned. On failure the shader is already deleted, error is filled
// and the result is 0.
GLuint Compile(GLenum stage, const std::vector<GlShader::Source>& pieces,
               const std::string& programName, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  std::string full = GlShader::Preamble();
  for (size_t i = 0; i < pieces.size(); ++i)
    full += "#line 1 " + std::to_string(i) + "\n" + pieces[i].text + "\n";
  const char* text = full.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  error = "shader \"" + programName + "\" (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
          " stage) does not compile: " + WithFiles(InfoLog(shader, false), pieces);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlShader::~GlShader() {
  if (program_) glDeleteProgram(program_);
}

std::string GlShader::Preamble() {
  // Desktop GL 3.3 core accepts the ES precision statements, so one preamble body
  // serves both once the version line is chosen.
  return std::string(IsEs() ? "#version 300 es\n" : "#version 330 core\n") +
         "precision highp float;\n"
         "precision highp int;\n"
         "precision highp sampler2D;\n"
         "precision highp sampler2DShadow;\n"
         "#line 1\n";
}

bool GlShader::ReadSource(std::string_view relativePath, std::string& text, std::string& error) {
  const auto file = Resources::Root() / "Shaders" / std::filesystem::path(relativePath);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "shader source " + file.string() + " cannot be read";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

bool GlShader::Build(std::string name, const std::vector<Source>& vertex,
                     const std::vector<Source>& fragment, std::string& error) {
  name_ = std::move(name);
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name_, error);
  if (!vs) return false;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name_, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // A shader attached to a program is only marked for deletion here and goes when the program
  // does, so nothing has to remember the two ids.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    // The log has to be read before the program is deleted. Setting program_ back to 0 keeps the
    // destructor from deleting it a second time.
    error = "shader \"" + name_ + "\" does not link: " + InfoLog(program_, true);
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  return true;
}

bool GlShader::BuildFiles(std::string name, const std::string& vertexFile,
                          const std::string& fragmentFile, std::string& error) {
  // The file names travel with the texts so that a compile error can name them. The && chain stops
  // at the first failure, which leaves its message in error.
  std::vector<Source> vertex{{vertexFile, {}}}, fragment{{fragmentFile, {}}};
  return ReadSource(vertexFile, vertex[0].text, error) &&
         ReadSource(fragmentFile, fragment[0].text, error) &&
         Build(std::move(name), vertex, fragment, error);
}

void GlShader::Use() const {
  glUseProgram(program_);
}

// Asks the driver once per name. A -1 is kept as well, so a dropped uniform costs no further
// queries.
int GlShader::Uniform(const char* uniformName) const {
  auto it = uniforms_.find(uniformName);
  if (it != uniforms_.end()) return it->second;
  const int location = glGetUniformLocation(program_, uniformName);
  uniforms_.emplace(uniformName, location);
  return location;
}

}  // namespace eng::gl
