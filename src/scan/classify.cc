#include "scan/classify.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/dot_segments.h"
#include "common/short_string.h"
#include "scan/form_checks.h"

namespace webtrawl::scan {
namespace {

bool IsUpperLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

// What the steps of the classification ask of a value, up to its query.
struct ValueMarks {
  std::size_t end = 0;                         // where the query's "?" stands, or the value's size
  std::size_t colon = std::string_view::npos;  // the first ":" before it
  bool backslash = false;
  bool percent = false;
};

std::size_t Lowest(unsigned bits) {
  return static_cast<std::size_t>(std::countr_zero(bits));
}

ValueMarks LookAt(std::string_view value) {
  ValueMarks marks;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: most values are paths of forty bytes with none of the four.
  const __m128i question = _mm_set1_epi8('?');
  const __m128i colon = _mm_set1_epi8(':');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i percent = _mm_set1_epi8('%');
  // Looks at the sixteen bytes from `at`; true when the query begins among them.
  auto look = [&](std::size_t at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value.data() + at));
    const unsigned q = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, question)));
    const unsigned before = q == 0 ? 0xFFFFu : (1u << Lowest(q)) - 1;
    const unsigned c =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, colon))) & before;
    if (c != 0 && marks.colon == std::string_view::npos) marks.colon = at + Lowest(c);
    marks.backslash |=
        (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash))) & before) != 0;
    marks.percent |=
        (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, percent))) & before) != 0;
    if (q == 0) return false;
    marks.end = at + Lowest(q);
    return true;
  };
  for (; i + 16 <= value.size(); i += 16) {
    if (look(i)) return marks;
  }
  // The rest of a value of sixteen bytes or more in one more look, at its last sixteen bytes:
  // those it looked at already hold no query, and their marks are taken, the first colon too.
  if (i < value.size() && value.size() >= 16) {
    if (!look(value.size() - 16)) marks.end = value.size();
    return marks;
  }
#endif
  for (; i < value.size(); ++i) {
    const char c = value[i];
    if (static_cast<unsigned char>(c) > '?' && c != '\\') continue;
    if (c == '?') {
      marks.end = i;
      return marks;
    }
    if (c == ':' && marks.colon == std::string_view::npos) marks.colon = i;
    marks.backslash |= c == '\\';
    marks.percent |= c == '%';
  }
  marks.end = value.size();
  return marks;
}

// A value with a scheme or a drive is never recorded: it is an address to make relative, a far
// URL (handed on whole, its query included), or a local reference.
void ClassifyAddress(FileScan& scan, std::string_view value, std::string_view whole,
                     std::size_t colon, std::uint32_t line) {
  const Options& options = scan.options;
  const std::string& base = options.OptB;
  if (!base.empty() && value.starts_with(base) &&
      !(value.size() == base.size() + scan.name.size() && value.ends_with(scan.name))) {
    scan.report.Problem(
        {.kind = ProblemKind::kMakeRelative, .file = scan.name, .line = line, .value = value});
    return;
  }
  // The letter looked at stands two places before the colon, so "a1:" counts as a scheme and a
  // drive "c:" does not.
  if (colon >= 2 && IsUpperLetter(UpChar(value[colon - 2])) && !ContainsUpper(value, "FILE:")) {
    scan.report.FarUrl(whole, line);
    return;
  }
  ReportLocal(scan, value, line);
}

void HandleBase(FileScan& scan, std::string_view value) {
  ScanReport& report = scan.report;
  std::string& CRD = scan.CRD;
  const std::string& base = scan.options.OptB;
  if (value.empty() || value.back() != '/') {
    report.Note(" ?? \"" + std::string(value) + "\" does not end in \"/\"", true);
    return;
  }
  if (base.empty()) {
    report.Note(" ?? No OptB : assume that is the current Web directory.", false);
    return;
  }
  if (value.size() == base.size() + CRD.size() && value.starts_with(base) && value.ends_with(CRD)) {
    report.Note(" ?? HREF=OptB+CRD : so it is the current Web directory; OK.", true);
    return;
  }
  if (value == base) {
    CRD.clear();
    report.Note(" ?? HREF=OptB, CRD>\"\" : use Web root directory; OK?", true);
    return;
  }
  report.Note(" ?? BASE is \"" + std::string(value) + "\"\r\n ?? OptB is \"" + base + "\"", false);
  if (PrefixMatch(value, base)) {
    if (value.size() >= base.size()) {
      scan.LinkPrefix.clear();
      // The directory is spelt as resolution spells it, so the files it reaches keep one name.
      CRD = RemoveDotSegments(value.substr(base.size()));
    } else {
      CRD.clear();
      scan.LinkPrefix = base.substr(value.size());
    }
    report.Note(" ?? PartMatch : being tried", true);
  } else {
    report.Note(" ?? MisMatch : cannot be handled", true);
  }
}

// The text of a recorded value is the value itself where it can be: most values have neither a
// prefix to put in front nor an escape to decode, and are then not copied before the list keeps
// them.
void Record(FileScan& scan, std::string_view value, bool decode, RefKind kind, std::uint32_t line) {
  if (kind == RefKind::Anchor) value = value.substr(0, kMaxAnchor);
  RefEntry entry;
  entry.line = line;
  if (scan.LinkPrefix.empty() && !decode) {
    entry.text = value;
  } else {
    // One string a thread serves every such value, so that it costs no allocation once the
    // string has grown to the longest.
    thread_local std::string text;
    text.assign(scan.LinkPrefix);
    const std::size_t start = text.size();
    text.append(value);
    if (decode) PercentDecode(text, start);
    entry.text = text;
  }
  if (kind == RefKind::Link) {
    scan.report.Link(entry);
  } else {
    scan.report.Anchor(entry);
  }
}

}  // namespace

void ClassifyValue(FileScan& scan, std::string_view value, RefKind kind, std::uint32_t line) {
  if (kind == RefKind::None) return;
  if (!value.empty() && value[0] == '!') return;
  // One look at the value, up to its query, finds everything the steps below ask about.
  const ValueMarks marks = LookAt(value);
  const std::string_view whole = value;
  value = value.substr(0, marks.end);
  const std::size_t colon = marks.colon;
  const bool backslash = marks.backslash;
  const bool percent = marks.percent;

  if (kind != RefKind::Base && colon != std::string::npos) {
    ClassifyAddress(scan, value, whole, colon, line);
    return;
  }
  const Options& options = scan.options;
  if (kind == RefKind::Link) {
    if (options.BackslashCheck && backslash) {
      scan.report.Problem(
          {.kind = ProblemKind::kBackslash, .file = scan.name, .line = line, .value = value});
    } else {
      if (options.Check83 > 0) ReportNot83(scan, value, line);
      if (options.CheckUpperCase > 0) ReportNotLowerCase(scan, value, line);
    }
  }
  if (kind == RefKind::Base) {
    HandleBase(scan, value);
    return;
  }
  ReportEmptyValue(scan, value, line);
  Record(scan, value, kind == RefKind::Link && percent, kind, line);
}

bool PrefixMatch(std::string_view a, std::string_view b) {
  std::size_t common = a.size() < b.size() ? a.size() : b.size();
  return a.substr(0, common) == b.substr(0, common);
}

void PercentDecode(std::string& value, std::size_t from) {
  std::size_t pct = value.find('%', from);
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

void ReportLocal(FileScan& scan, std::string_view value, std::uint32_t line) {
  const Options& options = scan.options;
  if (options.Volubility > 3) scan.report.Trace("\r\n");  // closes the open progress line
  if (options.Volubility > 0) {
    scan.report.Problem({.kind = ProblemKind::kLocal,
                         .file = scan.name,
                         .line = line,
                         .value = value,
                         .stop = options.WaitLocalRefs});
  } else {
    scan.report.Unwritten(ProblemKind::kLocal);
  }
}

}  // namespace webtrawl::scan
