// Reads a scene file (JSON with comments), checks everything a typo could break, builds the
// scene and sets every component's starting values, references and host object.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json_reader.h"
#include "engine/registry.h"
#include "engine/scene.h"

namespace outpost::engine {

struct LoadResult {
  std::unique_ptr<Scene> scene;  // null unless there were no problems
  std::vector<Problem> problems;
  bool ok() const { return problems.empty(); }
};

/// Art paths in the file are relative to the file's folder. Components are changed only when
/// the whole file is sound. The file and each part are read as json::ReadFile and json::Parse
/// allow (a regular file of at most 16 MB, nesting at most 100 deep, no key twice). A
/// `buy PRODUCT` action must name one of `products`.
LoadResult LoadScene(const std::filesystem::path& file, Registry& registry,
                     std::span<const std::string> products = {});
/// The same from text; `file` names it in problems, `asset_dir` resolves art.
LoadResult LoadSceneText(std::string_view text, const std::string& file,
                         const std::filesystem::path& asset_dir, Registry& registry,
                         std::span<const std::string> products = {});

}  // namespace outpost::engine
