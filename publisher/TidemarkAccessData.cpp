#include "publisher/TidemarkAccessData.h"

#include <nlohmann/json.hpp>

#include <set>
#include <vector>

namespace Larkspur {

namespace {

using Json = nlohmann::ordered_json;

// The record's members in their order, for reading and writing alike.
template <class Data>
auto Members(Data& d) {
  // Gives pointers to const for ToJson and writable ones for FromJson; they are valid only while
  // the record lives.
  return std::array{&d.cc, &d.platform, &d.packageName, &d.cuid, &d.idfv, &d.idfa, &d.accessType};
}

// The first key met twice in one object, if any. The JSON reader keeps only the
// last of two equal keys, so a record naming a member twice would pass unseen.
std::optional<std::string> DuplicateKey(std::string_view body) {
  // One set of names per open object, innermost last, so the same name at two depths is no
  // duplicate: {"a":{"b":1},"b":2} passes, while {"b":1,"b":2} yields "b".
  std::vector<std::set<std::string>> open;
  std::optional<std::string> duplicate;
  const auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      open.emplace_back();
    } else if (event == Json::parse_event_t::object_end && !open.empty()) {
      open.pop_back();
    } else if (event == Json::parse_event_t::key && !open.empty() && !duplicate) {
      const std::string key = parsed.get<std::string>();
      if (!open.back().insert(key).second) duplicate = key;
    }
    // True keeps each parsed element; the callback only watches.
    return true;
  };
  [[maybe_unused]] const Json parsed = Json::parse(body, watch, false);
  return duplicate;
}

}  // namespace

std::string AccessData::ToJson() const {
  Json j = Json::object();
  const auto values = Members(*this);
  for (size_t i = 0; i < kMembers.size(); ++i) j[std::string(kMembers[i])] = *values[i];
  // Members read from the store may be damaged text; a record still goes out, marked.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<AccessData> AccessData::FromJson(std::string_view body, std::string& why) {
  const Json j = Json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "the body is not a JSON object";
    return std::nullopt;
  }
  // Must work on the raw text: a record with "cc" written twice has eight entries but parses to
  // seven, which the size check would accept.
  if (const auto key = DuplicateKey(body)) {
    why = "the key \"" + *key + "\" appears twice";
    return std::nullopt;
  }
  // Also bounds the loop below, where i indexes kMembers and the field pointers.
  if (j.size() != kMembers.size()) {
    why = "the record has " + std::to_string(j.size()) + " members, expected " +
          std::to_string(kMembers.size());
    return std::nullopt;
  }
  AccessData data;
  const auto values = Members(data);
  size_t i = 0;
  for (const auto& [key, value] : j.items()) {
    // Position counts: "platform" in first place is refused even if all seven names are present.
    if (key != kMembers[i]) {
      why = "member " + std::to_string(i + 1) + " is \"" + key + "\", expected \"" +
            std::string(kMembers[i]) + "\"";
      return std::nullopt;
    }
    if (!value.is_string()) {
      why = "\"" + key + "\" must be a text, got " + value.dump();
      return std::nullopt;
    }
    *values[i++] = value.get<std::string>();
  }
  if (data.accessType != "install" && data.accessType != "access") {
    why = "\"accessType\" must be \"install\" or \"access\", got \"" + data.accessType + "\"";
    return std::nullopt;
  }
  return data;
}

}  // namespace Larkspur
