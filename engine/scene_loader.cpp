// The loader in steps, each in its own part under engine/loader/: the file is parsed, the
// objects are built (with templates and part files in place), the names they refer to are
// looked up, and the components are bound. The components change only when all of it is sound.
#include "engine/scene_loader.h"

#include <optional>
#include <utility>

#include "engine/loader/actions.h"
#include "engine/loader/components.h"
#include "engine/loader/effects.h"
#include "engine/loader/location.h"
#include "engine/loader/objects.h"
#include "engine/loader/parts.h"
#include "engine/loader/substitution.h"
#include "engine/loader/templates.h"
#include "engine/loader/values.h"

namespace outpost::engine {

namespace {

namespace fs = std::filesystem;
using loader::View;

// One Loader serves one load: Finish moves the scene and the problems out, so neither Load nor
// Fail can be called a second time. The constructor hands earlier members to later ones, and C++
// initialises members in the order they are declared below, whatever the initialiser list says, so
// a member must stay declared after those it is given.
class Loader {
 public:
  Loader(std::string file, const fs::path& asset_dir, Registry& registry,
         std::span<const std::string> products)
      : file_(std::move(file)),
        scene_(std::make_unique<Scene>()),
        substitution_(reports_),
        values_(reports_, substitution_),
        parts_(reports_, file_, asset_dir),
        templates_(values_, substitution_),
        actions_(values_, *scene_, registry, products),
        objects_(values_, *scene_, asset_dir,
                 {templates_, parts_, actions_, component_lists_, effect_lists_}),
        effects_(values_, *scene_, asset_dir),
        binder_(values_, *scene_, registry) {}

  LoadResult Load(std::string_view text) {
    std::optional<json::Json> root = json::Parse(text, file_, reports_.problems());
    if (!root) return Finish();
    // The views made from here on point into root_, and some wait in the lists until Bind, so the
    // tree lives in the Loader and must not be replaced once top exists.
    root_ = std::move(*root);
    const View top{&root_, loader::Loc{file_}, nullptr};
    if (!values_.ExpectObject(top)) return Finish();
    values_.CheckKeys(top, {"canvas", "templates", "objects", "components", "effects"});
    if (auto canvas = values_.Member(top, "canvas")) objects_.LoadCanvas(*canvas);
    parts_.Enter(file_);
    if (auto templates = values_.Member(top, "templates")) templates_.Load(*templates);
    if (auto objects = values_.Member(top, "objects")) {
      objects_.LoadObjects(*objects, nullptr);
    } else {
      // Only "objects" is required. Any of the other four sections may be left out without a
      // problem.
      values_.Report(top.loc, "the scene has no \"objects\"");
    }
    // objects_ was given this same list, so whatever it adds while loading stands ahead of the
    // scene's own components.
    if (auto components = values_.Member(top, "components"))
      component_lists_.push_back(*components);
    if (auto effects = values_.Member(top, "effects")) effect_lists_.push_back(*effects);
    for (const View& effects : effect_lists_) effects_.Load(effects);
    // Runs after the objects are built, so an action can name an object that comes later in the
    // file.
    actions_.Resolve();
    binder_.Bind(component_lists_, top);
    return Finish();
  }

  LoadResult Fail(std::string message) {
    reports_.Report(file_, std::move(message));
    return Finish();
  }

 private:
  // Every way out of Load and Fail ends here. With even one problem Apply is skipped and the scene
  // stays null, so the registry's components keep the values they had.
  LoadResult Finish() {
    LoadResult result;
    if (reports_.empty()) {
      binder_.Apply();
      result.scene = std::move(scene_);
    }
    result.problems = std::move(reports_.problems());
    return result;
  }

  std::string file_;
  std::unique_ptr<Scene> scene_;
  json::Json root_;
  std::vector<View> component_lists_;
  std::vector<View> effect_lists_;
  loader::Reports reports_;
  loader::Substitution substitution_;
  loader::Values values_;
  loader::PartFiles parts_;
  loader::Templates templates_;
  loader::Actions actions_;
  loader::ObjectLoader objects_;
  loader::EffectLoader effects_;
  loader::ComponentBinder binder_;
};

}  // namespace

LoadResult LoadSceneText(std::string_view text, const std::string& file,
                         const std::filesystem::path& asset_dir, Registry& registry,
                         std::span<const std::string> products) {
  return Loader(file, asset_dir, registry, products).Load(text);
}

LoadResult LoadScene(const std::filesystem::path& file, Registry& registry,
                     std::span<const std::string> products) {
  fs::path folder = file.parent_path();
  // A bare name such as menu.json has an empty parent path, so art is looked up in the current
  // directory.
  if (folder.empty()) folder = ".";
  std::string why;
  std::optional<std::string> text = json::ReadFile(file, why);
  if (!text) return Loader(file.string(), folder, registry, products).Fail(why);
  return Loader(file.string(), folder, registry, products).Load(*text);
}

}  // namespace outpost::engine
