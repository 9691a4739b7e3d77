#pragma once

#include <string>

namespace eng {

// Where a template value sits, so an error can name the file, the object path and the
// component before the field.
struct TemplateLocation {
  std::string file;
  std::string objectPath;
  std::string component;

  std::string Prefix() const {
    std::string s = file + ": object \"" + objectPath + "\"";
    if (!component.empty()) s += ": component " + component;
    return s;
  }
};

}  // namespace eng
