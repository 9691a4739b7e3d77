/*
 * Turns a Json value into indented text by recursion. Every level appends to one shared string,
 * and the caller writes the indentation in front of a nested value, so a value only indents its
 * own members and its closing bracket. The finished text ends in a newline.
 */
#include "engine/core/Template.h"

#include <algorithm>

namespace eng {

namespace {
// Objects one member a line; lists of plain values on one line, as designers write them.
void WriteText(const Json& j, int indent, std::string& out) {
  const std::string pad(static_cast<size_t>(indent) * 2, ' ');
  const std::string inner(static_cast<size_t>(indent + 1) * 2, ' ');
  if (j.is_object()) {
    if (j.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
      // Dumping the key as a Json string adds its quotes and escapes the characters that need it.
      out += inner + Json(it.key()).dump() + ": ";
      WriteText(*it, indent + 1, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += pad + "}";
  } else if (j.is_array()) {
    // True for an empty list too, so that case is tested first. [1, 2] stays on one line, while
    // [[1], [2]] gets a line for each element.
    const bool flat =
        std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_primitive(); });
    if (j.empty()) {
      out += "[]";
    } else if (flat) {
      out += "[";
      for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
      out += "]";
    } else {
      out += "[\n";
      for (size_t i = 0; i < j.size(); ++i) {
        out += inner;
        WriteText(j[i], indent + 1, out);
        out += i + 1 < j.size() ? ",\n" : "\n";
      }
      out += pad + "]";
    }
  } else {
    out += j.dump();
  }
}
}  // namespace

std::string TemplateText(const Json& json) {
  std::string out;
  WriteText(json, 0, out);
  return out + "\n";
}

}  // namespace eng
