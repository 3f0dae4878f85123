#include "common/problem.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "common/short_string.h"

namespace webtrawl {
namespace {

using std::string_view_literals::operator""sv;

char* CopyPiece(char* to, std::string_view piece) {
  if (!piece.empty()) std::memcpy(to, piece.data(), piece.size());
  return to + piece.size();
}

// Appends the pieces with one growth of `out`: a problem line is a handful of pieces, and a run
// can write millions of lines. A template, so that the pieces of known length are copied in line.
template <typename... Pieces>
void AppendPieces(std::string& out, Pieces... pieces) {
  static_assert((std::is_same_v<Pieces, std::string_view> && ...));
  const std::size_t at = out.size();
  out.resize(at + (pieces.size() + ...));
  char* to = out.data() + at;
  ((to = CopyPiece(to, pieces)), ...);
}

// What ends the line of a problem that stops the run from /V2 on, before the wait for Enter.
constexpr std::string_view kPauseMark = " <cr>";

bool Pauses(const RunContext& run, bool stop) {
  return stop && run.options.Volubility >= 2;
}

// The line number of a problem line, right-aligned in 4 columns.
class LineColumns {
 public:
  std::string_view Of(std::uint32_t line) {
    // The digits from the back, then the blanks that right-align them.
    char* const end = text_ + sizeof text_;
    char* first = end;
    do {
      *--first = static_cast<char>('0' + line % 10);
      line /= 10;
    } while (line != 0);
    while (end - first < 4) *--first = ' ';
    return std::string_view(first, end);
  }

 private:
  char text_[16];
};

}  // namespace

std::string ProblemAt(std::string_view fileName, std::uint32_t line) {
  std::string prefix;
  AppendProblemAt(prefix, fileName, line);
  return prefix;
}

void AppendProblemAt(std::string& out, std::string_view fileName, std::uint32_t line) {
  LineColumns columns;
  AppendPieces(out, "@ "sv, fileName, " "sv, columns.Of(line));
}

void EndProblem(RunContext& run) {
  EndProblemIf(run, true);
}

void EndProblemIf(RunContext& run, bool stop) {
  const bool pause = Pauses(run, stop);
  run.console.Write(pause ? kPauseMark : Console::kLineEnd);
  if (pause) run.console.ReadLine();
}

std::string DosErrorText(int code) {
  switch (code) {
    case 1:
      return "invalid function number";
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "file access denied";
    case 6:
      return "invalid file handle";
    case 12:
      return "invalid file access code";
    case 15:
      return "invalid drive number";
    case 18:
      return "not found";
    default:
      return "Error #" + Decimal(static_cast<std::int16_t>(code));
  }
}

namespace {

// The words that close the line of a value, after the value.
std::string_view ValueWords(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kNot83:
      return "\" not 8.3";
    case ProblemKind::kNotLowerCase:
      return "\" not lower case";
    case ProblemKind::kValueEmpty:
      return "\" value empty";
    case ProblemKind::kBackslash:
      return "\" has \"\\\"";
    case ProblemKind::kMakeRelative:
      return "\" make relative?";
    case ProblemKind::kLocal:
      return "\": local?";
    default:  // kNotInQuotes
      return "\": not in quotes";
  }
}

// The words of a link's line, after '@ file line "link":'.
std::string_view LinkWords(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kTrebleDot:
      return " treble-dot";
    case ProblemKind::kAlreadyNotFound:
      return " already not found";
    case ProblemKind::kNonDirectory:
      return " non-directory found";
    case ProblemKind::kDirectoryFound:
      return " directory found";
    case ProblemKind::kNameNotFound:
      return " NAME not found";
    case ProblemKind::kNoIndexFile:
      return " no index file";
    case ProblemKind::kAboveSiteRoot:
      return " above the site root";
    case ProblemKind::kCaseDiffers:
      return "";
    default:  // kDosError, whose words follow
      return " ";
  }
}

void AppendLine(std::string& text, const RunContext& run, const Problem& p) {
  switch (p.kind) {
    case ProblemKind::kOddARef: {
      LineColumns columns;
      AppendPieces(text, "@ "sv, p.file, " "sv, columns.Of(p.line), " <A "sv, p.value,
                   " ...> eh?"sv);
      return;
    }
    case ProblemKind::kBaseNotFullyHandled:
      AppendProblemAt(text, p.file, p.line);
      text += " <BASE HREF= ...> not (yet?) fully handled OK ?";
      return;
    case ProblemKind::kRepeated:
      AppendProblemAt(text, p.file, p.line);
      text += ' ';
      text += Decimal(p.other_line);
      text += " \"";
      text += p.value;
      text += "\" repeated";
      return;
    case ProblemKind::kUnusedName:
      text += "@ ";
      text += p.file;
      text += ' ';
      text += Decimal(p.line);
      text += " \"";
      text += p.value;
      text += "\": unused NAME.";
      return;
    case ProblemKind::kFarStatus:
    case ProblemKind::kFarUnreachable:
    case ProblemKind::kFarRedirected:
    case ProblemKind::kFarNameNotFound: {
      LineColumns columns;
      AppendPieces(text, "@ "sv, p.file, " "sv, columns.Of(p.line), " \""sv, p.value, "\": "sv);
      if (p.kind == ProblemKind::kFarStatus) {
        text += "HTTP status ";
        text += Decimal(p.code);
      } else if (p.kind == ProblemKind::kFarUnreachable) {
        AppendPieces(text, "unreachable ("sv, p.detail, ")"sv);
      } else if (p.kind == ProblemKind::kFarRedirected) {
        AppendPieces(text, "permanently redirected to "sv, p.detail);
      } else {
        text += "NAME not found";
      }
      return;
    }
    case ProblemKind::kTrebleDot:
    case ProblemKind::kAlreadyNotFound:
    case ProblemKind::kNonDirectory:
    case ProblemKind::kDirectoryFound:
    case ProblemKind::kNameNotFound:
    case ProblemKind::kNoIndexFile:
    case ProblemKind::kAboveSiteRoot:
    case ProblemKind::kCaseDiffers:
    case ProblemKind::kDosError:
      // A root file named on the command line has no link to name.
      if (p.file.empty()) {
        text += LinkWords(p.kind);
      } else {
        LineColumns columns;
        AppendPieces(text, "@ "sv, p.file, " "sv, columns.Of(p.line), " \""sv, p.value, "\":"sv,
                     LinkWords(p.kind));
      }
      if (p.kind == ProblemKind::kDosError) {
        if (run.options.Volubility > 2) {
          text += p.operation;
          text += ": ";
        }
        text += DosErrorText(p.code);
        if (!p.on_disk.empty()) text += ";";
      }
      if (!p.on_disk.empty()) {
        text += " case differs from \"";
        text += p.on_disk;
        text += "\" on disk";
      }
      return;
    default: {
      LineColumns columns;
      AppendPieces(text, "@ "sv, p.file, " "sv, columns.Of(p.line), " \""sv, p.value,
                   ValueWords(p.kind));
      return;
    }
  }
}

}  // namespace

void AppendProblemLine(std::string& text, const RunContext& run, const Problem& p) {
  AppendLine(text, run, p);
}

void AppendShown(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20) {
      out += c;
      continue;
    }
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
}

void WriteProblem(RunContext& run, const Problem& problem) {
  // One line a thread is built at a time, in a string that keeps its storage, so that a run of
  // many problems costs no allocation a line.
  thread_local std::string text;
  text.clear();
  AppendProblemLine(text, run, problem);
  // The line's own words hold no control character: any there came with a name or a value, and
  // would break or overwrite the line.
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    thread_local std::string shown;
    shown.clear();
    AppendShown(shown, text);
    text.swap(shown);
  }
  if (run.observer != nullptr) {
    run.console.Write(text);
    run.observer->OnProblem(problem);
    EndProblemIf(run, problem.stop);
    return;
  }
  // The line goes out with its end in one write; a pause then waits as EndProblem does.
  const bool pause = Pauses(run, problem.stop);
  text += pause ? kPauseMark : Console::kLineEnd;
  run.console.Write(text);
  if (pause) run.console.ReadLine();
}

}  // namespace webtrawl
