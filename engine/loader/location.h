// Where each value of a scene was written, and the list of problems found so far. Inside a
// template instance the place is a chain: the instance in the file, then the place inside each
// template it expands through.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json_reader.h"

namespace outpost::engine::loader {

using json::Json;

class Loc {
 public:
  /// No place at all (a View not yet given one).
  Loc() = default;
  explicit Loc(std::string file);

  Loc Key(std::string_view key) const;
  Loc Index(std::size_t i) const;
  /// Into the object of a template written in `file`.
  Loc Into(std::string_view tmpl, const std::string& file) const;
  /// The file the outermost place is in.
  const std::string& file() const;
  std::string ToString() const;

 private:
  // A place is made for every value read and mostly never printed: each step is one small
  // link to the place it is in, and the text is put together only for a message. The steps of
  // a file's places are kept together, and go together when the last place of them does.
  struct Step {
    enum class Kind { kFile, kKey, kIndex, kInto };
    const Step* outer = nullptr;
    Kind kind = Kind::kFile;
    std::string text;  // the file, the key or the template
    std::size_t index = 0;
    std::string file;  // of the template, for kInto
  };
  class Steps {
   public:
    const Step* Add(Step step);

   private:
    std::vector<std::unique_ptr<Step[]>> blocks_;
    std::size_t block_size_ = 0, used_ = 0;
  };
  Loc(std::shared_ptr<Steps> steps, Step step)
      : steps_(std::move(steps)), last_(steps_->Add(std::move(step))) {}
  Loc Then(Step step) const;

  std::shared_ptr<Steps> steps_;
  const Step* last_ = nullptr;
};

struct Env;

/// A value as the loader reads it: the JSON, where it was written, and the template parameters
/// in force for the strings inside it. Parameters are substituted only when a value is read, so
/// every value keeps the place it came from.
struct View {
  const Json* json = nullptr;
  Loc loc;
  const Env* env = nullptr;

  const Json& operator*() const { return *json; }
  const Json* operator->() const { return json; }
};

/// The parameters of one template instance.
struct Env {
  std::string tmpl;
  std::map<std::string, View, std::less<>> params;
};

class Reports {
 public:
  void Report(const Loc& loc, std::string message) {
    problems_.push_back({loc.file(), loc.ToString(), std::move(message)});
  }
  /// About a whole file.
  void Report(const std::string& file, std::string message) {
    problems_.push_back({file, "", std::move(message)});
  }
  std::vector<Problem>& problems() { return problems_; }
  bool empty() const { return problems_.empty(); }

 private:
  std::vector<Problem> problems_;
};

}  // namespace outpost::engine::loader
