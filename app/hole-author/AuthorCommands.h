#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Template.h"

class StageDocument;

// What the command line asked of a subcommand.
struct AuthorOptions {
  std::string command;
  std::optional<int> stage;
  std::optional<std::filesystem::path> file;
  bool dryRun = false;
  bool json = false;
  std::optional<std::string> theme;
  std::optional<std::filesystem::path> png;
};

// The designer's commands on a stage template. Each prints what it did (or, with
// --json, one JSON object) and returns the exit code: 0 done, 1 refused (the reason
// on stderr and nothing written).
class AuthorCommands {
 public:
  AuthorCommands(AuthorOptions options, std::ostream& out, std::ostream& err);

  int WriteSetting();
  int SortZ();
  int AutoGravity();
  int Match();
  int ChangeTheme();
  int ChangeEndCanvas();
  int Simulate();
  int Lint();

 private:
  // Runs `change` on the opened stage; it returns the problems that refuse the
  // command, and may add findings to `result` and `lines`.
  using Change = std::function<std::vector<std::string>(StageDocument&, eng::Json& result,
                                                        std::vector<std::string>& lines)>;
  int OnStage(const Change& change);
  std::unique_ptr<StageDocument> OpenTarget(std::string& error);
  int Fail(const std::string& message, eng::Json result = eng::Json::object());
  void Print(const eng::Json& result, const std::vector<std::string>& lines);

  AuthorOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  eng::Scene scene_;
};
