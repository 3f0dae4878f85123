/*
 * Turns a TOML project file into settings on an Invocation. LoadConfig reads and parses the file,
 * then gives each top-level key to TakeKey, which checks the type of the value and either appends
 * it to the config lists or passes it to TakeOption. Keys are applied to a copy that replaces the
 * caller's Invocation only once all of them are taken.
 */
#include "ci/config.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "ci/paths.h"

// Errors come back as values, not exceptions.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

namespace webtrawl::ci {
namespace fs = std::filesystem;
namespace {

struct Where {
  const std::string& file;
  std::string Line(const toml::node& node) const {
    return file + ":" + std::to_string(node.source().begin.line) + ": ";
  }
};

// The strings of a string or an array of strings; empty with `ok` false for another type.
std::vector<std::string> Strings(const toml::node& node, bool& ok) {
  std::vector<std::string> items;
  ok = true;
  if (const auto* text = node.as_string()) {
    items.push_back(text->get());
  } else if (const auto* array = node.as_array()) {
    for (const toml::node& item : *array) {
      const auto* item_text = item.as_string();
      // The items before a wrong one stay in the list, so callers look at `ok` first.
      if (item_text == nullptr) {
        ok = false;
        break;
      }
      items.push_back(item_text->get());
    }
  } else {
    ok = false;
  }
  return items;
}

// May have changed `invocation` before it returns false, which is why LoadConfig passes a copy.
bool TakeKey(const Where& where, const fs::path& folder, std::string_view key,
             const toml::node& node, Invocation& invocation, std::string& error) {
  const std::string at = where.Line(node) + "key \"" + std::string(key) + "\"";
  bool ok = true;
  if (key == "roots" || key == "checker-options") {
    std::vector<std::string> items = Strings(node, ok);
    // Strings also takes a lone string, so the array test is what refuses roots = "index.html".
    if (!ok || !node.is_array()) {
      error = at + " must be an array of strings";
      return false;
    }
    auto& into = key == "roots" ? invocation.config_roots : invocation.config_checker;
    into.insert(into.end(), items.begin(), items.end());
    return true;
  }
  const OptionShape shape =
      key == "help" || key == "version" || key == "config" ? OptionShape::kUnknown : ShapeOf(key);
  if (shape == OptionShape::kUnknown) {
    error = where.Line(node) + "unknown key \"" + std::string(key) + "\"";
    return false;
  }
  if (shape == OptionShape::kFlag) {
    const auto* flag = node.as_boolean();
    if (flag == nullptr) {
      error = at + " must be true or false";
      return false;
    }
    // False equals leaving the key out: it does not clear a flag that is already set.
    if (!flag->get()) return true;
    if (TakeOption(key, std::nullopt, invocation, error)) return true;
    error = at + ": " + error;
    return false;
  }
  std::vector<std::string> values = Strings(node, ok);
  if (!ok) {
    error = at + " must be a string or an array of strings";
    return false;
  }
  if (key == "fail-on") {
    // One selection, whichever way it is written.
    std::string joined;
    // ["default", "not-in-quotes"] becomes "default,not-in-quotes" and reaches TakeOption in one
    // call.
    for (const std::string& value : values) joined += (joined.empty() ? "" : ",") + value;
    values = {joined};
  }
  // Only the last value counts, and a relative one is joined to the project file's folder.
  if (key == "root" && !values.empty()) {
    const fs::path root = PathOf(values.back());
    values = {NameOf(root.is_absolute() ? root : folder / root)};
  }
  for (const std::string& value : values) {
    if (!TakeOption(key, value, invocation, error)) {
      error = at + ": " + error;
      return false;
    }
  }
  return true;
}

}  // namespace

bool LoadConfig(const fs::path& path, const std::string& shown, bool required,
                Invocation& invocation, std::string& error) {
  std::error_code ec;
  if (!required && !fs::exists(path, ec)) return true;
  // On POSIX systems a directory can open as a stream and fail only when read, so it is tested
  // first.
  if (fs::is_directory(path, ec)) {
    error = "cannot read the project file \"" + shown + "\": Is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the project file \"" + shown +
            "\": " + (fs::exists(path, ec) ? "Permission denied" : "No such file or directory");
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string document = text.str();
  toml::parse_result parsed = toml::parse(document, shown);
  if (!parsed) {
    const toml::parse_error& fault = parsed.error();
    error = shown + ":" + std::to_string(fault.source().begin.line) + ":" +
            std::to_string(fault.source().begin.column) +
            ": not valid TOML: " + std::string(fault.description());
    return false;
  }
  const Where where{shown};
  // Made absolute first, since a bare "webtrawl.toml" has an empty parent path.
  const fs::path folder = fs::absolute(path, ec).parent_path();
  Invocation read = invocation;
  // The table iterates in key order, not file order, so of several bad keys the first by name is
  // reported.
  for (const auto& [key, node] : parsed.table()) {
    if (!TakeKey(where, folder, key.str(), node, read, error)) return false;
  }
  invocation = std::move(read);
  return true;
}

}  // namespace webtrawl::ci
