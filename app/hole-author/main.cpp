/*
 * Turns a command line into one call on AuthorCommands. A single table pairs subcommand names with
 * member functions, and it drives the option setup, the list shown for an unknown command and the
 * final dispatch. The subcommands write into the same option records, which works because exactly
 * one of them may be given per run. After parsing, the log, the data folder and the asset root are
 * set up before the command object is built and run, and its result becomes the exit code.
 */
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <limits>

#include "app/hole-author/AuthorCommands.h"
#include "app/wiring/CommandLineChecks.h"
#include "app/wiring/Product.h"
#include "engine/core/Resources.h"
#include "engine/log/Log.h"
#include "engine/platform/AppPaths.h"

namespace fs = std::filesystem;

namespace {

// Returned for parse errors, from an unknown command to a bad option; a request for help gets its
// code from app.exit instead.
constexpr int kBadCommandLine = 2;

// Folder choices that main applies itself before the command object is built, so they stay out of
// AuthorOptions.
struct Common {
  std::optional<fs::path> assets;
  std::optional<fs::path> data;
};

// The options every subcommand shares; `stage` adds the choice of stage.
void AddCommon(CLI::App& sub, AuthorOptions& o, Common& c, bool stage, bool stageOptional) {
  sub.add_option("--assets", c.assets,
                 "Asset folder (default: assets beside the executable, "
                 "else the source tree's)")
      ->check(CLI::ExistingDirectory);
  sub.add_option("--data", c.data,
                 "Data folder holding setting.txt (default: $XDG_DATA_HOME/hole, else "
                 "~/.local/share/hole)");
  sub.add_flag("--dry-run", o.dryRun, "Show what would change; write nothing");
  sub.add_flag("--json", o.json, "Print one JSON object instead of text");
  if (!stage) return;
  auto* number = sub.add_option("--stage", o.stage,
                                "Stage number, as the game numbers it (51 plays template 10)")
                     ->check(cli_checks::WholeNumberFrom(1, std::numeric_limits<int>::max()));
  auto* file = sub.add_option("template", o.file, "Stage template file under the asset root");
  // Both options name the stage, so giving the two together is a parse error and neither has to
  // take precedence.
  number->excludes(file);
  file->excludes(number);
  if (!stageOptional) {
    // Either option will do, so neither can be marked as required on its own. The callback runs
    // inside app.parse, which lets main's ParseError handler print the error with the subcommand's
    // help. It holds o by reference, so o must outlive the parse.
    sub.callback([&o] {
      if (!o.stage && !o.file) throw CLI::ValidationError("give --stage N or a template file");
    });
  }
}

// Asks Linux for the running binary first, so a start through PATH, where argv[0] has no folder,
// still works. If that link cannot be read, argv[0] is resolved instead; when that fails too, the
// result is an empty path.
fs::path ExecutableDir(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::canonical(fs::path(argv0), ec);
  return self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"hole-author: the designer's commands on stage templates"};
  app.require_subcommand(1, 1);
  AuthorOptions o;
  Common common;
  struct Entry {
    const char* name;
    const char* help;
    bool stage;
    // Matters only when stage is true: the command then also accepts a line that names no stage.
    bool optional;
    int (AuthorCommands::*run)();
  };
  const Entry entries[] = {
      {"write-setting", "Write the game manager's growth tuning to <data>/setting.txt", false,
       false, &AuthorCommands::WriteSetting},
      {"sort-z", "Put the stage's obstacles in course order (by Z)", true, false,
       &AuthorCommands::SortZ},
      {"auto-gravity", "Give every scored obstacle its level's gravity and scale", true, false,
       &AuthorCommands::AutoGravity},
      {"match", "Hang every piece of each breakable structure on its nearest base", true, false,
       &AuthorCommands::Match},
      {"change-theme", "Apply the stage's colour theme (or --theme) and show what it sets", true,
       false, &AuthorCommands::ChangeTheme},
      {"change-end-canvas", "Label the end points with the hole sizes they stand for", true, false,
       &AuthorCommands::ChangeEndCanvas},
      {"simulate", "Predict the hole's growth and the end rank from setting.txt", true, false,
       &AuthorCommands::Simulate},
      {"lint", "Check templates for what the game would refuse (every stage when none is given)",
       true, true, &AuthorCommands::Lint},
  };
  // Holds pointers into app and entries, so both must stay in place until the dispatch below.
  std::vector<std::pair<CLI::App*, const Entry*>> subs;
  for (const Entry& e : entries) {
    CLI::App* sub = app.add_subcommand(e.name, e.help);
    AddCommon(*sub, o, common, e.stage, e.optional);
    subs.emplace_back(sub, &e);
    if (std::string(e.name) == "change-theme")
      sub->add_option("--theme", o.theme, "Set the stage's theme first: T1, T2 or T3")
          ->check(CLI::IsMember({"T1", "T2", "T3"}));
    if (std::string(e.name) == "simulate")
      sub->add_option("--png", o.png, "Also draw the simulated stage from above into this PNG");
  }
  try {
    // The help request is itself a ParseError in CLI11, so its handler has to come first or --help
    // would end as a bad command line.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const auto chosen = app.get_subcommands();
    // No subcommand matched and the first word is not an option, so that word is taken as a
    // mistyped command and answered with the known names.
    if (chosen.empty() && argc > 1 && argv[1][0] != '-') {
      std::string names;
      for (const Entry& entry : entries)
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
      std::cerr << "hole-author: unknown command \"" << argv[1] << "\"; the commands are " << names
                << "\n\n"
                << app.help();
      return kBadCommandLine;
    }
    std::cerr << "hole-author: " << e.what() << "\n\n";
    std::cerr << (chosen.empty() ? app.help() : chosen.front()->help());
    return kBadCommandLine;
  }
  // Parsing succeeded with exactly one subcommand required, so the loop is sure to find an entry.
  const Entry* entry = nullptr;
  for (const auto& [sub, e] : subs)
    if (sub->parsed()) entry = e;
  o.command = entry->name;
  eng::log::Init("warn", "hole-author");
  // The game's own data folder: the settings dump is written where the simulator and the
  // designer's other runs look for it.
  eng::AppPaths::SetAppFolder(product::kDataFolder);
  if (common.data) eng::AppPaths::SetDataDir(*common.data);
  eng::Resources::ChooseRoot(common.assets, ExecutableDir(argv[0]), product::kSourceAssets);
  AuthorCommands commands(o, std::cout, std::cerr);
  return (commands.*(entry->run))();
}
