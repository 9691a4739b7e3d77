#pragma once

// The one header the backend takes its GL from. Desktop builds reach GL 3.3 core
// (and GL ES 3.0 through EGL) by libepoxy; the web build's WebGL2 is GL ES 3.0 and
// comes with the toolchain's own headers. Everything drawn sticks to what both have.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string_view>

namespace eng::gl {

// True on a GL ES 3.0 (or WebGL2) context, false on desktop GL.
bool IsEs();
// The current context's version as major * 10 + minor: 33 for GL 3.3, 30 for ES 3.0.
int ContextVersion();
// Whether the current context can run the backend: GL 3.3 core or GL ES 3.0.
bool ContextSuffices();

// In debug builds, logs every error the context has gathered since the last check,
// naming where it was found; release builds skip the round trip to the driver.
void CheckErrors(std::string_view where);

}  // namespace eng::gl
