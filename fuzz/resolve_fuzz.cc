// Fuzzes name resolution through TestName over a scripted platform on which no file exists. The
// input is a byte of knobs, then fields: a CRD, an OptB, the value of a BASE HREF, and the file
// parts of links. The CRD, cleaned as the program cleans every directory it hands on, is taken
// through a BASE tag read by the scanner; each file part is then resolved from the directory that
// the BASE left. Properties: the directory a BASE leaves is clean, a resolved name has no dot
// segment in its directory part, resolving a name twice gives one node, and so do other spellings
// of the same name ("./" or "q/../" before its base name, or a climb out of the working directory
// and back into it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/dot_segments.h"
#include "common/file_node.h"
#include "common/run_context.h"
#include "fuzz/fuzz_input.h"
#include "scan/memory_source.h"
#include "scan/tag_extractor.h"
#include "testing/scan_in_run.h"
#include "testing/scripted_layer.h"
#include "verify/checker.h"
#include "verify/resolve.h"

namespace {

using webtrawl::FileNode;
using webtrawl::fuzz::Require;

// The working directory that the scripted platform reports, so that climbs out of it can come back.
constexpr std::string_view kWorkingDirectory = "fz\\www";

void NoHelp(webtrawl::RunContext&) {
  Require(false, "resolving a link never shows the help");
}

// True when no component of the directory part of `name` is "." and no ".." follows a component
// that is not "..".
bool CleanDirectory(std::string_view name) {
  bool climbing = true;
  for (std::size_t slash; (slash = name.find('/')) != std::string_view::npos;) {
    const std::string_view component = name.substr(0, slash);
    if (component == ".") return false;
    if (component == "..") {
      if (!climbing) return false;
    } else {
      climbing = false;
    }
    name.remove_prefix(slash + 1);
  }
  return true;
}

// Quotes and tag brackets would end the BASE value before the scanner reaches its end.
std::string TagSafe(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c != '"' && c != '<' && c != '>') out.push_back(c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  webtrawl::fuzz::FuzzInput input(data, size);
  const std::uint8_t knobs = input.Byte();
  const std::string_view raw_crd = input.Field();
  const std::string_view opt_b = input.Field();
  const std::string_view base = input.Field();

  webtrawl::testing::ScriptedLayer sl(true);
  sl.dos.SetDefault(0x7147, webtrawl::testing::Out(std::string(kWorkingDirectory)));
  sl.layer.FileOpenMode = 0;
  webtrawl::RunContext run(sl.console);
  run.options.Volubility = static_cast<webtrawl::Volubility>(knobs % 6);
  run.options.CheckAlreadyNotFound = static_cast<webtrawl::CheckLevel>((knobs >> 3) % 3);
  run.options.OptB = opt_b;

  std::string crd(raw_crd);
  if (!crd.empty() && crd.back() != '/') crd += '/';
  crd = webtrawl::RemoveDotSegments(crd);
  std::string prefix;
  {
    const std::string page = "<base href=\"" + TagSafe(base) + "\">\n";
    FileNode node;
    node.name = crd + "index.htm";
    webtrawl::scan::MemorySource file(page);
    webtrawl::scan::Ingest(run, file, node.name, prefix, crd, node);
  }
  Require(crd.empty() || crd.back() == '/', "a BASE leaves a directory: empty or ending in \"/\"");
  Require(webtrawl::RemoveDotSegments(crd) == crd, "a BASE leaves a clean directory");

  webtrawl::verify::Checker checker(run, sl.layer, NoHelp);
  for (int links = 0; !input.Empty() && links < 16; ++links) {
    const std::string_view filePart = input.Field();
    // Resolving alone takes any directory, clean or not.
    (void)webtrawl::verify::ResolveName(raw_crd, filePart);

    FileNode* node = checker.TestName(prefix, crd, filePart, {"x", 1, "link"}, 1);
    if (node != nullptr) {
      Require(CleanDirectory(node->name), "a resolved name has no dot segment");
      Require(!node->name.empty(), "a node has a name");
    }
    Require(checker.TestName(prefix, crd, filePart, {"x", 1, "link"}, 1) == node,
            "resolving a name twice gives one node");

    const std::size_t slash = filePart.rfind('/');
    const std::size_t base_start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string dir(filePart.substr(0, base_start));
    const std::string_view baseName = filePart.substr(base_start);
    Require(checker.TestName(prefix, crd, dir + "./" + std::string(baseName), {"x", 1, "link"},
                             1) == node,
            "a \"./\" before the base name changes nothing");
    Require(checker.TestName(prefix, crd, dir + "q/../" + std::string(baseName), {"x", 1, "link"},
                             1) == node,
            "a \"q/../\" before the base name changes nothing");
    if (crd.empty() && !filePart.starts_with('/')) {
      Require(checker.TestName(prefix, crd, "../www/" + std::string(filePart), {"x", 1, "link"},
                               1) == node,
              "a climb out of the working directory and back into it changes nothing");
    }
  }
  return 0;
}
