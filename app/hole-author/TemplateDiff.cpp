/*
 * Compares two JSON trees and keeps the differences as one flat list, which Lines turns into text
 * and ToJson into data. The constructor does the whole comparison: Object compares an object's own
 * fields, then its components, then its children, and Children calls Object again for each pair it
 * matches. Matching goes by name or type plus a running number, so an insertion does not shift
 * everything behind it.
 */
#include "app/hole-author/TemplateDiff.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace {

// The limit includes the three dots: a value of 61 characters is shown as its first 57 and "...".
constexpr size_t kShownValueLength = 60;
// Limits the moves spelled out in a line; the count in the same line still covers them all.
constexpr size_t kShownMoves = 6;

// Children are matched by name, the n-th of a name with the n-th: a reordering
// then reads as a move, not as every child changing.
using ChildKey = std::pair<std::string, int>;

// Children named Ball, Wall, Ball get the keys (Ball, 0), (Wall, 0), (Ball, 1).
std::vector<ChildKey> ChildKeys(const eng::Json& object) {
  std::vector<ChildKey> keys;
  std::map<std::string, int> seen;
  if (!object.contains("children")) return keys;
  for (const eng::Json& c : object["children"]) {
    const std::string name = c.value("name", "?");
    keys.emplace_back(name, seen[name]++);
  }
  return keys;
}

// A field missing from the canonical form holds its default.
std::string Shown(const eng::Json& j) {
  if (j.is_null()) return "(default)";
  std::string s = j.dump();
  return s.size() > kShownValueLength ? s.substr(0, kShownValueLength - 3) + "..." : s;
}

// The member `key` of an object, or null for a missing member or a non-object.
const eng::Json& Member(const eng::Json& j, const char* key) {
  // Static, because the function returns a reference and this null must outlive the call.
  static const eng::Json kNull;
  if (!j.is_object()) return kNull;
  auto it = j.find(key);
  return it == j.end() ? kNull : *it;
}

// The children that moved: all but the longest run that kept its relative order,
// as their positions in the new order. Names may repeat, so the n-th of a name
// stands for the n-th.
std::vector<size_t> Moved(const eng::Json& from, const eng::Json& to) {
  // Both lists must hold the same names equally often, or the lookup of old positions would run
  // past its end. Children ensures this by recording just the objects found on both sides.
  std::map<std::string, std::vector<size_t>> where;
  for (size_t i = 0; i < from.size(); ++i) where[from[i].get<std::string>()].push_back(i);
  std::map<std::string, size_t> used;
  std::vector<size_t> old;
  for (const eng::Json& name : to) {
    const std::string n = name.get<std::string>();
    // Going from A B C D to A C D B gives the old positions 0 2 3 1.
    old.push_back(where[n][used[n]++]);
  }
  // Longest increasing subsequence of the old positions, with its members marked.
  std::vector<size_t> tails, tailAt, previous(old.size(), SIZE_MAX);
  // tails[n] is the smallest old position that can end a rising run of n + 1 members, and
  // tailAt[n] is where that member stands in the new order. For 0 2 3 1 the tails grow to 0 2 3,
  // then the 1 replaces the 2. The run found earlier survives, because previous[] noted each
  // member's predecessor when it was added.
  for (size_t i = 0; i < old.size(); ++i) {
    auto it = std::lower_bound(tails.begin(), tails.end(), old[i]);
    const auto len = static_cast<size_t>(it - tails.begin());
    if (it == tails.end()) {
      tails.push_back(old[i]);
      tailAt.push_back(i);
    } else {
      *it = old[i];
      tailAt[len] = i;
    }
    if (len > 0) previous[i] = tailAt[len - 1];
  }
  std::vector<bool> kept(old.size(), false);
  // Walks back from the end of the longest run; SIZE_MAX marks its first member, and also an empty
  // list. In the example 3, 2 and 0 are kept, so only B has moved, at new position 3.
  for (size_t i = tailAt.empty() ? SIZE_MAX : tailAt.back(); i != SIZE_MAX; i = previous[i])
    kept[i] = true;
  std::vector<size_t> moved;
  for (size_t i = 0; i < old.size(); ++i)
    if (!kept[i]) moved.push_back(i);
  return moved;
}

}  // namespace

TemplateDiff::TemplateDiff(const eng::Json& before, const eng::Json& after) {
  Object(before, after, after.value("name", before.value("name", "?")));
}

void TemplateDiff::Add(const std::string& object, std::string what, eng::Json from, eng::Json to) {
  changes_.push_back({object, std::move(what), std::move(from), std::move(to)});
}

// Records the object's own differences, then goes down. An absent member reads as null, so a value
// that appears or disappears is a change from or to null, and a missing transform acts like one
// with its three members missing.
void TemplateDiff::Object(const eng::Json& a, const eng::Json& b, const std::string& path) {
  for (const char* key : {"template", "active", "layer"})
    if (Member(a, key) != Member(b, key)) Add(path, key, Member(a, key), Member(b, key));
  const eng::Json& ta = Member(a, "transform");
  const eng::Json& tb = Member(b, "transform");
  for (const char* key : {"position", "rotation", "scale"}) {
    const eng::Json& va = Member(ta, key);
    const eng::Json& vb = Member(tb, key);
    if (va != vb) Add(path, std::string("transform.") + key, va, vb);
  }
  Components(a, b, path);
  Children(a, b, path);
}

void TemplateDiff::Components(const eng::Json& a, const eng::Json& b, const std::string& path) {
  // A component is the n-th of its type on its object.
  auto index = [](const eng::Json& object) {
    // Holds pointers into the given JSON, so both trees must stay alive and unchanged during the
    // comparison.
    std::vector<std::pair<ChildKey, const eng::Json*>> out;
    std::map<std::string, int> seen;
    if (!object.contains("components")) return out;
    for (const eng::Json& c : object["components"]) {
      const std::string type = c.value("type", "?");
      out.push_back({{type, seen[type]++}, &c});
    }
    return out;
  };
  const auto ca = index(a);
  const auto cb = index(b);
  auto find = [](const auto& list, const ChildKey& key) -> const eng::Json* {
    for (const auto& [k, j] : list)
      if (k == key) return j;
    return nullptr;
  };
  // Goes through the old components: a missing partner means the whole component was removed,
  // otherwise the fields are compared. Partners are found by key and not by place, so a new order
  // among components is no change in itself.
  for (const auto& [key, ja] : ca) {
    const eng::Json* jb = find(cb, key);
    if (!jb) {
      Add(path, key.first, *ja, nullptr);
      continue;
    }
    for (auto it = ja->begin(); it != ja->end(); ++it)
      if (it.key() != "type" && Member(*jb, it.key().c_str()) != *it)
        Add(path, key.first + "." + it.key(), *it, Member(*jb, it.key().c_str()));
    // The loop above saw just the fields the old component had, so this one adds those that are
    // new.
    for (auto it = jb->begin(); it != jb->end(); ++it)
      if (!ja->contains(it.key())) Add(path, key.first + "." + it.key(), nullptr, *it);
  }
  for (const auto& [key, jb] : cb)
    if (!find(ca, key)) Add(path, key.first, nullptr, *jb);
}

// Pairs the children by key, records removed and added ones, compares the pairs, and last checks
// their order.
void TemplateDiff::Children(const eng::Json& a, const eng::Json& b, const std::string& path) {
  const std::vector<ChildKey> ka = ChildKeys(a);
  const std::vector<ChildKey> kb = ChildKeys(b);
  auto position = [](const std::vector<ChildKey>& keys, const ChildKey& k) -> int {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == k) return static_cast<int>(i);
    return -1;
  };
  // The children present on both sides, in old and in new order. Leaving out the others keeps a
  // removal from looking like a move: from A B C to A C D, both lists are A C, so just B removed
  // and D added are recorded.
  std::vector<ChildKey> keptA, keptB;
  for (size_t i = 0; i < ka.size(); ++i) {
    const int j = position(kb, ka[i]);
    const std::string childPath = path + "/" + ka[i].first;
    if (j < 0) {
      Add(childPath, "object", a["children"][i].value("name", "?"), nullptr);
      continue;
    }
    keptA.push_back(ka[i]);
    Object(a["children"][i], b["children"][static_cast<size_t>(j)], childPath);
  }
  for (size_t j = 0; j < kb.size(); ++j) {
    if (position(ka, kb[j]) < 0)
      Add(path + "/" + kb[j].first, "object", nullptr, b["children"][j].value("name", "?"));
    else
      keptB.push_back(kb[j]);
  }
  if (keptA == keptB) return;
  eng::Json from = eng::Json::array();
  eng::Json to = eng::Json::array();
  for (const ChildKey& k : keptA) from.push_back(k.first);
  for (const ChildKey& k : keptB) to.push_back(k.first);
  Add(path, "children", from, to);
}

// The text in "what" selects the wording: "children" holds two name lists and is boiled down to
// the moves, "object" needs no values, and everything else shows old and new value. Positions in a
// move count just the children present on both sides.
std::vector<std::string> TemplateDiff::Lines() const {
  std::vector<std::string> lines;
  for (const Change& c : changes_) {
    if (c.what == "children") {
      const std::vector<size_t> moved = Moved(c.from, c.to);
      std::string shown;
      for (size_t k = 0; k < moved.size() && k < kShownMoves; ++k) {
        const size_t to = moved[k];
        const std::string name = c.to[to].get<std::string>();
        size_t from = 0;
        while (from < c.from.size() && c.from[from] != c.to[to]) ++from;
        shown += fmt::format("{}\"{}\" {} -> {}", k ? ", " : "", name, from, to);
      }
      lines.push_back(fmt::format("{}: children reordered, {} of {} moved: {}{}", c.object,
                                  moved.size(), c.to.size(), shown,
                                  moved.size() > kShownMoves ? ", ..." : ""));
    } else if (c.what == "object") {
      lines.push_back(fmt::format("{}: {}", c.object, c.from.is_null() ? "added" : "removed"));
    } else {
      lines.push_back(
          fmt::format("{}: {}: {} -> {}", c.object, c.what, Shown(c.from), Shown(c.to)));
    }
  }
  return lines;
}

// Gives the values in full, in the order they were recorded, where Lines shortens long ones.
eng::Json TemplateDiff::ToJson() const {
  eng::Json out = eng::Json::array();
  for (const Change& c : changes_)
    out.push_back({{"object", c.object}, {"what", c.what}, {"from", c.from}, {"to", c.to}});
  return out;
}
