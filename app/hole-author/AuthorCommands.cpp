/*
 * Runs the designer's commands on stage templates and on the settings file, and turns each outcome
 * into an exit code and a report. Commands that work on one stage hand a callback to OnStage,
 * which opens the template in the shared scene, lets the callback edit it in memory, diffs it,
 * saves it and reports. Callbacks refuse by returning problems, which stops the run before the
 * save. Lint goes its own way, since it may cover many files and saves none. Findings are gathered
 * twice, as JSON fields and as text lines, and the json option picks which of the two is printed.
 */
#include "app/hole-author/AuthorCommands.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "app/hole-author/SimulationPicture.h"
#include "app/hole-author/StageDocument.h"
#include "app/hole-author/StageLinter.h"
#include "app/wiring/AuthoringRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/TextFileWriter.h"
#include "engine/platform/AppPaths.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/AssetPaths.h"
#include "game/GameManager.h"
#include "obstacles/ObstacleControl.h"
#include "obstacles/ObstaclePartitionMatch.h"
#include "stage/StageSimulator.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSkyMaterial = AssetPaths::kThemeSky;
constexpr const char* kSettingFile = "setting.txt";
constexpr const char* kThemeNames[] = {"T1", "T2", "T3"};
constexpr const char* kDifficultyNames[] = {"EASY", "NORMAL", "HARD", "CHEAT"};

// An alpha of 1 or more is left out, so opaque orange (1, 0.5, 0, 1) gives #ff8000 and the same
// colour at alpha 0.5 gives #ff800080. Different colours can share one text, because each channel
// is rounded to a byte and values above 1 are cut to ff.
std::string ColorText(const eng::Color& c) {
  auto byte = [](float v) {
    // The cast to int is needed for the hex format. A channel of 0.5 becomes 127.5, which rounds
    // to 128 and prints as 80.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  if (c.a >= 1) return fmt::format("#{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
  return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

std::string Vec(const eng::Vec3& v) {
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

// Keeps the components unrounded for programs that read the JSON, while Vec rounds to two decimals
// for people.
eng::Json VecJson(const eng::Vec3& v) {
  return eng::Json::array({v.x, v.y, v.z});
}

// What a theme leaves in a shared material compared with its file on disk.
void MaterialChanges(const std::string& path, std::shared_ptr<eng::Material> live,
                     std::vector<std::string>& lines, eng::Json& out) {
  // A material that isn't loaded or whose file can't be resolved adds no rows and no error, as
  // does one that fails to load below. The comparison is extra information and doesn't refuse the
  // command.
  auto file = eng::Resources::Resolve(path, eng::Material::kAssetExtension);
  if (!live || !file) return;
  std::shared_ptr<eng::Material> stored;
  try {
    stored = eng::Material::LoadAsset(*file, path);
  } catch (const std::exception&) {
    return;
  }
  // Records one difference in both outputs at once, so the text and the JSON list the same changes
  // in the same order.
  auto add = [&](const std::string& property, const std::string& from, const std::string& to) {
    lines.push_back(fmt::format("  {}: {}: {} -> {}", path, property, from, to));
    out.push_back({{"material", path}, {"property", property}, {"from", from}, {"to", to}});
  };
  // Walks the live properties, so one that exists solely in the file isn't listed. A property the
  // file lacks counts as changed whatever its value, with "(unset)" as the old one. Floats are
  // compared exactly, without a tolerance.
  for (const auto& [name, value] : live->floats())
    if (!stored->HasProperty(name) || stored->GetFloat(name) != value)
      add(name, stored->HasProperty(name) ? fmt::format("{}", stored->GetFloat(name)) : "(unset)",
          fmt::format("{}", value));
  // The comparison uses the raw colours, not their text, so a tiny change may show the same hex
  // code on both sides of the arrow.
  for (const auto& [name, value] : live->colors())
    if (!stored->HasProperty(name) || stored->GetColor(name) != value)
      add(name, stored->HasProperty(name) ? ColorText(stored->GetColor(name)) : "(unset)",
          ColorText(value));
  for (const auto& [name, slot] : live->textures())
    if (stored->GetTexture(name) != slot.texture) add(name, stored->GetTexture(name), slot.texture);
}

}  // namespace

// The streams are kept as references and must outlive this object. The scene is a member, so
// whatever a command opens or creates in it shares the lifetime of this instance.
AuthorCommands::AuthorCommands(AuthorOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {
  // The theme writes its gradient into the scene's sky material, as in the game.
  scene_.renderSettings().SetSkyMaterial(kSkyMaterial);
  scene_.MakeCurrent();
}

// Returns 1 so that callers can write `return Fail(...)`. The message goes to the error stream in
// both modes, and with JSON an object also goes to the output stream. The caller's result is taken
// by value and extended, so fields such as file and problems stay beside the error, while command,
// ok and error are overwritten.
int AuthorCommands::Fail(const std::string& message, eng::Json result) {
  err_ << "hole-author " << options_.command << ": " << message << "\n";
  if (options_.json) {
    result["command"] = options_.command;
    result["ok"] = false;
    result["error"] = message;
    out_ << result.dump(2) << "\n";
  }
  return 1;
}

// Uses either the result or the lines, not both, so a finding a command puts in just one of them
// is lost in the other mode. The copy is there because command and ok are added to a const result.
void AuthorCommands::Print(const eng::Json& result, const std::vector<std::string>& lines) {
  if (options_.json) {
    eng::Json r = result;
    r["command"] = options_.command;
    r["ok"] = true;
    out_ << r.dump(2) << "\n";
    return;
  }
  for (const std::string& line : lines) out_ << line << "\n";
}

// A stage number wins over a file when both are given. One of them must be set before a stage
// command runs, because the file option is dereferenced without a test. A null return comes with
// the reason in `error`, and the caller owns the document.
std::unique_ptr<StageDocument> AuthorCommands::OpenTarget(std::string& error) {
  std::optional<fs::path> file = options_.stage ? StageFile(*options_.stage, error)
                                                : TemplateFileInRoot(*options_.file, error);
  if (!file) return nullptr;
  return StageDocument::Open(scene_, *file, error);
}

// Shared frame of the stage commands. The callback runs synchronously, so it may capture the
// caller's locals by reference.
int AuthorCommands::OnStage(const Change& change) {
  std::string error;
  std::unique_ptr<StageDocument> doc = OpenTarget(error);
  if (!doc) return Fail(error);
  eng::Json result = eng::Json::object();
  result["file"] = doc->Shown();
  std::vector<std::string> lines;
  const std::vector<std::string> problems = change(*doc, result, lines);
  // Edits the callback has already made are dropped with the document here, as Save hasn't run
  // yet. Findings it put in `result` still reach the JSON of the refusal.
  if (!problems.empty()) {
    result["problems"] = problems;
    return Fail(fmt::format("{}: nothing written: {}", doc->Shown(), fmt::join(problems, "; ")),
                result);
  }
  // Taken before Save, while the edits are still pending, so the report covers what this run is
  // about to write.
  const TemplateDiff diff = doc->Diff();
  bool written = false;
  try {
    // A dry run goes through Save as well and differs just by the flag. The returned value, not
    // the flag, decides between "written" and "dry run" in the report.
    written = doc->Save(options_.dryRun);
  } catch (const eng::TextFileError& e) {
    return Fail(e.what(), result);
  }
  result["changes"] = diff.ToJson();
  result["dryRun"] = options_.dryRun;
  result["written"] = written;
  // An empty diff is reported as unchanged in the text whatever Save returned; the JSON carries
  // `written` separately.
  if (diff.empty()) {
    lines.push_back(doc->Shown() + ": unchanged");
  } else {
    lines.push_back(fmt::format("{}: {} change(s)", doc->Shown(), diff.changes().size()));
    for (const std::string& l : diff.Lines()) lines.push_back("  " + l);
    lines.push_back(written ? "written " + doc->Shown()
                            : "dry run: " + doc->Shown() + " not written");
  }
  Print(result, lines);
  return 0;
}

// Compares the settings text of a freshly built game manager with the file in the data directory
// and writes it if the two differ. It needs no stage, so it doesn't use OnStage.
int AuthorCommands::WriteSetting() {
  std::string error;
  GameManager* gm = AuthoringRig::Create(scene_, error);
  if (!gm) return Fail(error);
  // This path serves the comparison and the messages. The manager's WriteSetting takes no path, so
  // its destination has to stay the same as this one.
  const fs::path file = eng::AppPaths::DataDir() / kSettingFile;
  const std::string text = gm->SettingText();
  std::string old;
  // Binary mode keeps line endings as they are, so a file that differs in those alone counts as
  // changed. A file that can't be opened leaves `old` empty, which makes any non-empty settings
  // text a change.
  if (std::ifstream in(file, std::ios::binary); in) {
    std::stringstream ss;
    ss << in.rdbuf();
    old = ss.str();
  }
  const bool changed = old != text;
  bool written = false;
  // An unchanged file isn't rewritten, and a dry run reports `changed` as true with `written`
  // false.
  if (changed && !options_.dryRun) {
    if (!gm->WriteSetting()) return Fail(file.string() + ": the settings could not be written");
    written = true;
  }
  eng::Json result = {{"file", file.string()},
                      {"text", text},
                      {"changed", changed},
                      {"dryRun", options_.dryRun},
                      {"written", written}};
  std::vector<std::string> lines{text, ""};
  if (!changed)
    lines.push_back(file.string() + ": unchanged");
  else if (written)
    lines.push_back("written " + file.string());
  else
    lines.push_back("dry run: " + file.string() + " not written");
  Print(result, lines);
  return 0;
}

// The registry does the sorting and its problems are passed on as they are. A stage without a
// registry is a problem too, so it ends in a refusal and not in a silent "unchanged".
int AuthorCommands::SortZ() {
  return OnStage([](StageDocument& doc, eng::Json&, std::vector<std::string>&) {
    auto* registry = doc.root().GetComponentInChildren<ObstacleControl>(true);
    if (!registry) return std::vector<std::string>{doc.root().Path() + ": no ObstacleControl"};
    return registry->SortZ();
  });
}

// Same pattern as SortZ: the registry sets the gravity scales, and any problem it returns keeps
// the template from being saved.
int AuthorCommands::AutoGravity() {
  return OnStage([](StageDocument& doc, eng::Json&, std::vector<std::string>&) {
    auto* registry = doc.root().GetComponentInChildren<ObstacleControl>(true);
    if (!registry) return std::vector<std::string>{doc.root().Path() + ": no ObstacleControl"};
    return registry->SetAllAutoGravityScale();
  });
}

int AuthorCommands::Match() {
  return OnStage([](StageDocument& doc, eng::Json& result, std::vector<std::string>& lines) {
    std::vector<std::string> problems;
    const auto structures = doc.root().GetComponentsInChildren<ObstaclePartitionMatch>(true);
    // Every structure is checked before any is changed: a refused stage keeps all of them.
    for (const ObstaclePartitionMatch* m : structures) {
      auto own = m->Validate();
      problems.insert(problems.end(), own.begin(), own.end());
    }
    // Problems of all structures are collected before returning, so one run shows the designer the
    // whole list. A stage with no structures passes and reports 0 matched.
    if (!problems.empty()) return problems;
    for (ObstaclePartitionMatch* m : structures) m->Match();
    result["structures"] = structures.size();
    lines.push_back(fmt::format("{} partitioned structure(s) matched", structures.size()));
    return problems;
  });
}

int AuthorCommands::ChangeTheme() {
  // -1 means no override. It stays when no theme was given or the name isn't in the table, and the
  // stage is then themed with the value it already holds.
  int theme = -1;
  if (options_.theme) {
    for (int t = 0; t < 3; ++t)
      if (*options_.theme == kThemeNames[t]) theme = t;
  }
  // Materials are compared with their files; leftovers of another stage must not show.
  eng::Resources::ClearCache();
  return OnStage([theme](StageDocument& doc, eng::Json& result, std::vector<std::string>& lines) {
    auto* sim = doc.root().GetComponent<StageSimulator>();
    if (!sim)
      return std::vector<std::string>{doc.root().Path() + ": no StageSimulator on the root"};
    // Sets the simulator's own field on the opened document before ChangeTheme applies it; the
    // other order would apply the previous theme.
    if (theme >= 0) sim->theme = static_cast<StageTheme>(theme);
    sim->ChangeTheme();
    // Read back from the simulator, so the report names the theme in effect even without an
    // override. The unsigned cast turns a negative value into a huge one, so a single comparison
    // guards the table.
    const auto t = static_cast<size_t>(sim->Theme());
    result["theme"] = t < 3 ? kThemeNames[t] : "?";
    lines.push_back(fmt::format("theme {}: the shared materials show, against their files:",
                                t < 3 ? kThemeNames[t] : "?"));
    eng::Json materials = eng::Json::array();
    // The ground keeps its own copy of its material, so each part is read through
    // its renderer.
    for (const char* child : {"Ground/Ground Out", "Ground/Ground", "Enviroment"}) {
      // A part that is missing, has no renderer or has no material path is skipped, so stages
      // without one of these children still get a report.
      eng::GameObject* g = doc.root().Find(child);
      auto* r = g ? g->GetComponentInChildren<eng::Renderer>(true) : nullptr;
      if (r && !r->materialPath().empty())
        MaterialChanges(r->materialPath(), r->sharedMaterial(), lines, materials);
    }
    for (const char* family : {AssetPaths::kThemeJelly, AssetPaths::kThemeObject,
                               AssetPaths::kThemeBuilding, kSkyMaterial})
      MaterialChanges(family, eng::Resources::Load<eng::Material>(family), lines, materials);
    result["materials"] = materials;
    return std::vector<std::string>{};
  });
}

// The manager is created in the same scene before the stage is opened, so a rig that can't be
// built refuses the command without touching the template.
int AuthorCommands::ChangeEndCanvas() {
  std::string error;
  GameManager* gm = AuthoringRig::Create(scene_, error);
  if (!gm) return Fail(error);
  return OnStage([gm](StageDocument& doc, eng::Json& result, std::vector<std::string>& lines) {
    std::vector<std::string> problems = AuthoringRig::LabelEndPoints(*gm, doc.root());
    // Read after the labelling ran with this stage. It is stored even when problems come back, so
    // a refusal in JSON mode still shows the gauge maximum.
    result["levelTwoGauge"] = gm->GetSubLevelMax(2);
    lines.push_back(fmt::format("level-2 gauge maximum {}", gm->GetSubLevelMax(2)));
    return problems;
  });
}

// Runs the simulator with the settings file from the data directory, then lists its findings. As a
// stage command it also passes through the diff and the save, so fields the run changed in the
// document count as changes unless it is a dry run.
int AuthorCommands::Simulate() {
  const fs::path setting = eng::AppPaths::DataDir() / kSettingFile;
  const std::optional<fs::path> png = options_.png;
  return OnStage([&setting, &png](StageDocument& doc, eng::Json& result,
                                  std::vector<std::string>& lines) {
    auto* sim = doc.root().GetComponent<StageSimulator>();
    if (!sim)
      return std::vector<std::string>{doc.root().Path() + ": no StageSimulator on the root"};
    // An empty string means success; anything else is the reason and becomes the single problem.
    const std::string error = sim->Simulate(setting);
    if (!error.empty()) return std::vector<std::string>{error};
    const auto difficulty = static_cast<size_t>(sim->Difficulty());
    lines.push_back(fmt::format("{}: {}, simulated with {}", doc.Shown(),
                                difficulty < 4 ? kDifficultyNames[difficulty] : "?",
                                setting.string()));
    lines.push_back(fmt::format("gauge maxima {}  speed {}  start size {}",
                                fmt::join(sim->holeSubLevelMaxValue, " "), sim->holeSpeed,
                                sim->holeStartSize));
    lines.push_back(fmt::format("pass records ({}):", sim->passObs.size()));
    lines.push_back("      #        x        z   radius    time  full  level  kind");
    eng::Json passes = eng::Json::array();
    for (size_t i = 0; i < sim->passObs.size(); ++i) {
      const auto& p = sim->passObs[i];
      // The column widths match the heading line above the loop, so change both together. The text
      // shows x and z, while the JSON holds the full position.
      lines.push_back(fmt::format("  {:5d} {:8.2f} {:8.2f} {:8.2f} {:7.2f}  {:4}  {:5d}  {}", i,
                                  p.position.x, p.position.z, p.radius, p.time,
                                  p.gaugeFull ? "yes" : "-", p.level, p.safe ? "safe" : "bomb"));
      passes.push_back({{"position", VecJson(p.position)},
                        {"radius", p.radius},
                        {"time", p.time},
                        {"gaugeFull", p.gaugeFull},
                        {"level", p.level},
                        {"safe", p.safe}});
    }
    lines.push_back(fmt::format("too big ({}):", sim->failObs.size()));
    eng::Json fails = eng::Json::array();
    for (const auto& f : sim->failObs) {
      lines.push_back(fmt::format("  centre {}  size {}", Vec(f.centre), Vec(f.size)));
      fails.push_back({{"centre", VecJson(f.centre)}, {"size", VecJson(f.size)}});
    }
    lines.push_back(fmt::format("clusters ({}):", sim->obsArea.size()));
    eng::Json areas = eng::Json::array();
    // The share is already a percentage, so it is printed with a percent sign and no scaling.
    for (const auto& a : sim->obsArea) {
      lines.push_back(
          fmt::format("  centre {}  size {}  share {:.1f}%", Vec(a.centre), Vec(a.size), a.share));
      areas.push_back(
          {{"centre", VecJson(a.centre)}, {"size", VecJson(a.size)}, {"share", a.share}});
    }
    lines.push_back(fmt::format("rank: {}  (end score {})", sim->rank, sim->EndScore()));
    result["setting"] = setting.string();
    result["holeSubLevelMaxValue"] = sim->holeSubLevelMaxValue;
    result["passObs"] = passes;
    result["failObs"] = fails;
    result["obsArea"] = areas;
    result["rank"] = sim->rank;
    result["endScore"] = sim->EndScore();
    // The picture is saved before OnStage saves the template, and in a dry run too. If it fails,
    // the command is refused and the stage stays unwritten.
    if (png) {
      std::string pngError;
      if (!SimulationPicture(*sim, doc.Shown()).Save(*png, pngError))
        return std::vector<std::string>{pngError};
      result["png"] = png->string();
      lines.push_back("picture " + png->string());
    }
    return std::vector<std::string>{};
  });
}

// Checks the one stage named by the options, or all stage templates when neither a number nor a
// file is given. Finding no templates at all is an error, so a wrong resource root can't pass as a
// successful check.
int AuthorCommands::Lint() {
  std::vector<fs::path> files;
  std::string error;
  if (options_.stage || options_.file) {
    auto file = options_.stage ? StageFile(*options_.stage, error)
                               : TemplateFileInRoot(*options_.file, error);
    if (!file) return Fail(error);
    files.push_back(*file);
  } else {
    files = StageLinter::EveryStage();
    if (files.empty()) return Fail(eng::Resources::Root().string() + ": no stage templates");
  }
  eng::Json reports = eng::Json::array();
  std::vector<std::string> lines;
  size_t total = 0;
  for (const fs::path& file : files) {
    // Each file gets its own linter, so problems of one stage don't carry over to the next. Files
    // without problems are listed as well, which shows what was covered.
    StageLinter linter(file);
    const auto& problems = linter.problems();
    total += problems.size();
    reports.push_back({{"file", linter.Shown()}, {"problems", problems}});
    if (problems.empty()) {
      lines.push_back(linter.Shown() + ": ok");
      continue;
    }
    lines.push_back(fmt::format("{}: {} problem(s)", linter.Shown(), problems.size()));
    for (const std::string& p : problems) lines.push_back("  " + p);
  }
  lines.push_back(fmt::format("{} file(s), {} problem(s)", files.size(), total));
  eng::Json result = {{"files", reports}, {"problems", total}};
  // Exit code 0 requires a total of zero over all files: three files with 0, 2 and 1 problems
  // print "3 file(s), 3 problem(s)" and return 1.
  if (total == 0) {
    Print(result, lines);
    return 0;
  }
  // Problems found are the normal output of this command, so the report goes to the output stream
  // in full. Fail isn't used, as it would add an error message, and Print isn't either, as it
  // would set ok to true.
  if (options_.json) {
    result["command"] = options_.command;
    result["ok"] = false;
    out_ << result.dump(2) << "\n";
  } else {
    for (const std::string& line : lines) out_ << line << "\n";
  }
  return 1;
}
