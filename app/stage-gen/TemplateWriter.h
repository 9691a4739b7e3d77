#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/stage-gen/AssetCatalog.h"

// Writes generated assets in the engine's canonical form: each template is built
// in a scratch scene (without waking it), its authoring commands are run, and it is
// saved the way the engine saves any template, so loading and saving a written file
// gives it back unchanged. In check mode nothing is written; files that would
// change are listed instead.
class TemplateWriter {
 public:
  TemplateWriter(std::filesystem::path assetRoot, bool checkOnly);

  // Throws eng::TemplateError or eng::AssetError naming the asset at fault.
  void Write(const AssetCatalog::Asset& asset);

  const std::vector<std::string>& written() const { return written_; }
  const std::vector<std::string>& outdated() const { return outdated_; }

  // The canonical text of a template, built and saved through the engine.
  static std::string CanonicalTemplate(const eng::Json& json, const std::string& source);

 private:
  void Emit(const std::string& resourcePath, const std::string& extension, const std::string& text);

  std::filesystem::path root_;
  bool checkOnly_;
  std::vector<std::string> written_;
  std::vector<std::string> outdated_;
};
