/*
 * Reads the account's values from up to two JSON files and keeps one copy for the whole process.
 * The table kKeys ties each key name to a member and to the rule its value must meet; the checks,
 * the clearing and the messages all work from it. Load fills an object of its own, the shipped
 * file first and the local one over it, and a bad key is reported without stopping the rest. Get
 * loads on first use and Install replaces the copy; neither takes a lock.
 */
#include "publisher/PublisherSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <variant>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/JsonValue.h"
#include "engine/core/Resources.h"
#include "engine/platform/AppPaths.h"

namespace Larkspur {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

using TextMember = std::optional<std::string> PublisherSettings::*;
using NumberMember = std::optional<float> PublisherSettings::*;

enum class Kind { Text, SdkKey, Seconds };

// The member pointer decides how a value is read and stored; the kind adds the SDK key check and
// the wording of the error. The two must agree: a Seconds key pointing at a text member would
// accept texts and ask for a number.
struct Key {
  std::string_view name;
  Kind kind;
  std::variant<TextMember, NumberMember> member;
  std::string_view whatStaysOff;

  // Keys that may be left out: the iOS ids (only the Android ids are used), the
  // test endpoint and the interstitial interval (they have defaults).
  bool optional = false;
};

// A new setting needs a row here, or Apply reports its key as unknown. Names are matched exactly,
// case included, and missing keys are reported in this order.
const Key kKeys[] = {
    {"adSdkKey", Kind::SdkKey, &PublisherSettings::adSdkKey, "ads stay off"},
    {"iOS_IS_AdUnitID", Kind::Text, &PublisherSettings::iOS_IS_AdUnitID,
     "iOS interstitials stay off", true},
    {"iOS_RV_AdUnitID", Kind::Text, &PublisherSettings::iOS_RV_AdUnitID,
     "iOS rewarded videos stay off", true},
    {"iOS_BN_AdUnitID", Kind::Text, &PublisherSettings::iOS_BN_AdUnitID, "the iOS banner stays off",
     true},
    {"AOS_IS_AdUnitID", Kind::Text, &PublisherSettings::AOS_IS_AdUnitID, "interstitials stay off"},
    {"AOS_RV_AdUnitID", Kind::Text, &PublisherSettings::AOS_RV_AdUnitID,
     "rewarded videos stay off"},
    {"AOS_BN_AdUnitID", Kind::Text, &PublisherSettings::AOS_BN_AdUnitID, "the banner stays off"},
    {"accessEndpoint", Kind::Text, &PublisherSettings::accessEndpoint,
     "the access report stays off"},
    {"accessTestEndpoint", Kind::Text, &PublisherSettings::accessTestEndpoint,
     "the access report stays off on desktop", true},
    {"interstitialInterval", Kind::Seconds, &PublisherSettings::interstitialInterval,
     "0 seconds is used", true},
};

// The mediation service issues keys of exactly this shape.
bool IsSdkKey(const std::string& s) {
  return s.size() == 86 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '-' || c == '_';
         });
}

std::string Expected(Kind kind) {
  switch (kind) {
    case Kind::Text:
      return "a text";
    case Kind::SdkKey:
      return "a text of 86 letters, digits, '-' or '_'";
    case Kind::Seconds:
      return "a number of seconds from 0 to 3.4e38";
  }
  return {};
}

bool Accept(const Key& key, const Json& value, PublisherSettings& s) {
  if (auto* text = std::get_if<TextMember>(&key.member)) {
    if (!value.is_string()) return false;
    auto str = value.get<std::string>();
    if (key.kind == Kind::SdkKey && !IsSdkKey(str)) return false;
    s.*(*text) = std::move(str);
    return true;
  }
  // Only the number alternative is left here, so std::get cannot throw. 0 and 2.5 pass; -1, 1e300
  // and the text "30" are refused.
  const auto number = std::get<NumberMember>(key.member);
  // Checked as a double: a float would turn 1e300 into infinity without a word.
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
      value.get<double>() > std::numeric_limits<float>::max())
    return false;
  s.*number = value.get<float>();
  return true;
}

// A refused text leaves its service off; a refused number takes its default.
void Clear(const Key& key, PublisherSettings& s) {
  if (auto* text = std::get_if<TextMember>(&key.member)) {
    (s.*(*text)).reset();
    return;
  }
  const auto number = std::get<NumberMember>(key.member);
  s.*number = PublisherSettings{}.*number;
}

// The message is passed as an argument, not as the format, so braces in a path or key stay plain
// text. It is moved only after it has been logged.
void Report(PublisherSettings& s, std::string message) {
  spdlog::error("publisher settings: {}", message);
  s.problems.push_back(std::move(message));
}

std::optional<Json> ReadObject(const fs::path& file, PublisherSettings& s) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Report(s, file.string() + " cannot be read; its values are ignored");
    return std::nullopt;
  }
  std::string why;
  std::optional<Json> root = eng::ParseJson<Json>(
      {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, why);
  // A file holding [1] parses but has no keys to apply, so the reason is set here for the shared
  // branch below.
  if (root && !root->is_object()) why = "not a JSON object";
  if (!root || !root->is_object()) {
    Report(s, file.string() + ": " + why + "; its values are ignored");
    return std::nullopt;
  }
  return root;
}

// Applies one file's keys over the current values.
void Apply(const fs::path& file, const Json& root, PublisherSettings& s) {
  // Named copies, not structured bindings: clang before 16 cannot capture those in lambdas.
  for (const auto& item : root.items()) {
    const std::string& name = item.key();
    const Json& value = item.value();
    const auto* key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                   [&](const Key& k) { return k.name == name; });
    if (key == std::end(kKeys)) {
      Report(s, file.string() + ": unknown key \"" + name + "\" is ignored");
      continue;
    }
    if (!Accept(*key, value, s)) {
      // This also drops what an earlier file set: if the shipped interval is 30 and the local file
      // says "fast", the result is 0, not 30.
      Clear(*key, s);
      Report(s, file.string() + ": \"" + name + "\" must be " + Expected(key->kind) + "; " +
                    std::string(key->whatStaysOff));
    }
  }
}

// Looks only for presence, so a key that Apply refused is not reported a second time.
void ReportMissingKeys(const fs::path& file, const Json& root, PublisherSettings& s) {
  for (const Key& key : kKeys) {
    if (key.optional || root.contains(key.name)) continue;
    Report(s, file.string() + ": \"" + std::string(key.name) + "\" is missing; " +
                  std::string(key.whatStaysOff));
  }
}

std::unique_ptr<PublisherSettings>& Installed() {
  static std::unique_ptr<PublisherSettings> settings;
  return settings;
}

}  // namespace

PublisherSettings PublisherSettings::Load(const fs::path& assetRoot, const fs::path& dataDir) {
  PublisherSettings s;
  const fs::path shipped = assetRoot / kFileName;
  std::error_code ec;
  if (!fs::is_regular_file(shipped, ec)) {
    Report(s, shipped.string() + " is missing; ads and the access report stay off");
    // The member starts with the built-in test address, so it must be emptied to make the message
    // above true for desktop runs.
    s.accessTestEndpoint.reset();
  } else if (auto root = ReadObject(shipped, s)) {
    Apply(shipped, *root, s);
    ReportMissingKeys(shipped, *root, s);
  }
  // An empty folder joined with the file name would be a path relative to the working directory.
  if (dataDir.empty()) return s;
  const fs::path local = dataDir / kFileName;
  // The local file is optional and may name just a few keys, so neither its absence nor its
  // missing keys are reported.
  if (fs::is_regular_file(local, ec)) {
    if (auto root = ReadObject(local, s)) Apply(local, *root, s);
  }
  return s;
}

// The reference is valid until the next Install or Reset, which destroy the object behind it.
const PublisherSettings& PublisherSettings::Get() {
  auto& installed = Installed();
  if (!installed)
    installed =
        std::make_unique<PublisherSettings>(Load(eng::Resources::Root(), eng::AppPaths::DataDir()));
  return *installed;
}

void PublisherSettings::Install(PublisherSettings settings) {
  Installed() = std::make_unique<PublisherSettings>(std::move(settings));
}

void PublisherSettings::Reset() {
  Installed().reset();
}

}  // namespace Larkspur
