# The overlay's face ships with the build, copied from the Debian font package that
# scripts/setup installs, so the game never depends on a font installed on the player's
# machine. The desktop reads it from the build folder, the web build from its data.
set(hole_font_name DejaVuSans-Bold.ttf)
set(hole_font_source /usr/share/fonts/truetype/dejavu/${hole_font_name})
if(NOT EXISTS ${hole_font_source})
  message(FATAL_ERROR "${hole_font_source} is missing: run scripts/setup (fonts-dejavu-core)")
endif()
set(hole_font_dir ${CMAKE_BINARY_DIR}/fonts)
file(COPY ${hole_font_source} DESTINATION ${hole_font_dir})
set(hole_default_font ${hole_font_dir}/${hole_font_name})
