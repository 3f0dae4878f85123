#include "scan/classify.h"

#include "common/dot_segments.h"
#include "common/problem.h"
#include "common/short_string.h"
#include "scan/form_checks.h"

namespace webtrawl::scan {
namespace {

bool IsUpperLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

// A value with a scheme or a drive is never recorded: it is an address to make relative, a far
// URL, or a local reference.
void ClassifyAddress(RunContext& run, std::string_view value, std::size_t colon,
                     const FileNode& node, std::uint32_t line) {
  const std::string& base = run.options.OptB;
  if (!base.empty() && value.starts_with(base) &&
      !(value.size() == base.size() + node.name.size() && value.ends_with(node.name))) {
    ++run.stats.MakeRelatives;
    WriteProblem(
        run, {.kind = ProblemKind::kMakeRelative, .file = node.name, .line = line, .value = value});
    return;
  }
  // The letter looked at stands two places before the colon, so "a1:" counts as a scheme and a
  // drive "c:" does not.
  if (colon >= 2 && IsUpperLetter(UpChar(value[colon - 2])) &&
      UpStr(value).find("FILE:") == std::string::npos) {
    ++run.stats.FarURLs;
    return;
  }
  if (run.options.Volubility > 3) run.console.LineEnd();  // closes the open progress line
  if (run.options.Volubility > 0) {
    WriteProblem(run, {.kind = ProblemKind::kLocal,
                       .file = node.name,
                       .line = line,
                       .value = value,
                       .stop = run.options.WaitLocalRefs});
  }
  ++run.stats.LocalURLs;
}

void HandleBase(RunContext& run, const std::string& value, std::string& LinkPrefix,
                std::string& CRD) {
  Console& out = run.console;
  const std::string& base = run.options.OptB;
  if (value.empty() || value.back() != '/') {
    out.Write(" ?? \"");
    out.Write(value);
    out.Write("\" does not end in \"/\"");
    EndProblem(run);
    return;
  }
  if (base.empty()) {
    out.WriteLine(" ?? No OptB : assume that is the current Web directory.");
    return;
  }
  if (value.size() == base.size() + CRD.size() && value.starts_with(base) && value.ends_with(CRD)) {
    out.Write(" ?? HREF=OptB+CRD : so it is the current Web directory; OK.");
    EndProblem(run);
    return;
  }
  if (value == base) {
    out.Write(" ?? HREF=OptB, CRD>\"\" : use Web root directory; OK?");
    CRD.clear();
    EndProblem(run);
    return;
  }
  out.Write(" ?? BASE is \"");
  out.Write(value);
  out.Write("\"\r\n ?? OptB is \"");
  out.Write(base);
  out.Write('"');
  out.LineEnd();
  if (PrefixMatch(value, base)) {
    if (value.size() >= base.size()) {
      LinkPrefix.clear();
      // The directory is spelt as resolution spells it, so the files it reaches keep one name.
      CRD = RemoveDotSegments(std::string_view(value).substr(base.size()));
    } else {
      CRD.clear();
      LinkPrefix = base.substr(value.size());
    }
    out.Write(" ?? PartMatch : being tried");
  } else {
    out.Write(" ?? MisMatch : cannot be handled");
  }
  EndProblem(run);
}

void Record(RunContext& run, std::string& value, RefKind kind, const std::string& LinkPrefix,
            FileNode& node, std::uint32_t line) {
  if (kind == RefKind::Anchor) CutTo(value, kMaxAnchor);
  RefEntry entry;
  entry.line = line;
  if (LinkPrefix.empty()) {
    entry.text = std::move(value);
  } else {
    entry.text.reserve(LinkPrefix.size() + value.size());
    entry.text = LinkPrefix;
    entry.text += value;
  }
  if (kind == RefKind::Link) {
    node.links.push_back(std::move(entry));
    ++run.stats.RelativeCitesSeen;
  } else {
    node.anchors.push_back(std::move(entry));
    ++run.stats.AnchorsSeen;
  }
}

}  // namespace

void ClassifyValue(RunContext& run, std::string& value, RefKind kind, std::string& LinkPrefix,
                   std::string& CRD, FileNode& node, std::uint32_t line) {
  if (kind == RefKind::None) return;
  if (!value.empty() && value[0] == '!') return;
  // One look at the value, up to its query, finds everything the steps below ask about.
  std::size_t colon = std::string::npos;
  bool backslash = false;
  bool percent = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (static_cast<unsigned char>(c) > '?' && c != '\\') continue;
    if (c == '?') {
      value.resize(i);
      break;
    }
    if (c == ':' && colon == std::string::npos) colon = i;
    backslash |= c == '\\';
    percent |= c == '%';
  }

  if (kind != RefKind::Base && colon != std::string::npos) {
    ClassifyAddress(run, value, colon, node, line);
    return;
  }
  const Options& options = run.options;
  if (kind == RefKind::Link) {
    if (options.BackslashCheck && backslash) {
      ++run.stats.LinksBackslash;
      WriteProblem(
          run, {.kind = ProblemKind::kBackslash, .file = node.name, .line = line, .value = value});
    } else {
      if (options.Check83 > 0) ReportNot83(run, node.name, value, line);
      if (options.CheckUpperCase > 0) ReportNotLowerCase(run, node.name, value, line);
    }
  }
  if (kind == RefKind::Base) {
    HandleBase(run, value, LinkPrefix, CRD);
    return;
  }
  ReportEmptyValue(run, node.name, value, line);
  if (kind == RefKind::Link && percent) PercentDecode(value);
  Record(run, value, kind, LinkPrefix, node, line);
}

bool PrefixMatch(std::string_view a, std::string_view b) {
  std::size_t common = a.size() < b.size() ? a.size() : b.size();
  return a.substr(0, common) == b.substr(0, common);
}

void PercentDecode(std::string& value) {
  std::size_t pct = value.find('%');
  if (pct == std::string::npos) return;
  std::size_t out = pct;
  for (std::size_t in = pct; in < value.size();) {
    int high = -1;
    int low = -1;
    if (value[in] == '%' && in + 2 < value.size()) {
      high = HexValue(value[in + 1]);
      low = HexValue(value[in + 2]);
    }
    if (high >= 0 && low >= 0) {
      value[out++] = static_cast<char>(high * 16 + low);
      in += 3;
    } else {
      value[out++] = value[in++];
    }
  }
  value.resize(out);
}

}  // namespace webtrawl::scan
