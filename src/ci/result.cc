/*
 * Turns the checker's events into JSON as they arrive and frames them into one document at the
 * end. Each event is rendered into the shared buffer item_, then appended to the text of its
 * array: problems_, files_ or far_urls_. Those texts hold items and separators but no brackets;
 * WriteJson adds the brackets, the header fields and the summary. The counts and options are read
 * from the run only when WriteJson is called, so that call belongs after the run and after any
 * AddOrphan.
 */
#include "ci/result.h"

#include <charconv>

#include "ci/json.h"
#include "ci/record.h"
#include "common/far_urls.h"
#include "common/problem.h"
#include "common/short_string.h"

#ifndef WEBTRAWL_VERSION
#define WEBTRAWL_VERSION "0"
#endif

namespace webtrawl::ci {
namespace {

std::string_view EndName(End end) {
  switch (end) {
    case End::kDone:
      return "done";
    case End::kHelp:
      return "help";
    case End::kStopped:
      return "stopped";
    case End::kFault:
      return "fault";
  }
  return "fault";
}

// The largest value, 4294967295, has ten digits, so the 16 bytes always suffice and ec needs no
// test.
void AppendDecimal(std::string& out, std::uint32_t value) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

// The name goes out unescaped, so it must hold nothing that JSON would escape.
void Field(std::string& out, std::string_view indent, std::string_view name) {
  out += indent;
  out += '"';
  out += name;
  out += "\": ";
}

std::string Citations(const CitationCounts& counts) {
  return "{\"missing\": " + Decimal(counts.Missing) + ", \"found\": " + Decimal(counts.Found) +
         ", \"untested\": " + Decimal(counts.Untested) + "}";
}

// A count whose check can be off: null where the summary shows "?".
std::string Count(bool check_on, std::uint32_t value) {
  return check_on ? Decimal(value) : "null";
}

}  // namespace

int ExitStatus(End end, bool selected_problem) {
  // Tested first: a run that stopped short gives 2 even when it had reported a selected problem.
  if (end != End::kDone) return 2;
  return selected_problem ? 1 : 0;
}

void Result::OnProblem(const Problem& problem) {
  const Kind kind = KindOf(problem);
  Record record = MakeRecord(run_, problem, kind, fail_on_.test(static_cast<std::size_t>(kind)),
                             problem.column);
  // Rendered before the move below, which may take the record's texts away.
  AddItem(record);
  findings_.push_back(std::move(record));
}

// An orphan has no Problem to convert, so the record is filled by hand. AddItem leaves out the
// message, which only findings() carries.
void Result::AddOrphan(std::string_view name) {
  Record record;
  record.kind = Kind::kOrphanPage;
  record.selected = fail_on_.test(static_cast<std::size_t>(record.kind));
  record.file = name;
  record.value = name;
  record.text = "Orphan page: \"" + std::string(name) + "\"";
  record.message = "no root reaches it";
  AddItem(record);
  findings_.push_back(std::move(record));
}

void Result::AddItem(const Record& record) {
  // The item is made whole before it joins the others, so that memory running out on the way
  // leaves the items gathered so far a valid array for the result.
  std::string& out = item_;
  // The separator leads: the first item starts with a line end, a later one with a comma before
  // it, so problems_ never ends in a dangling comma.
  out.assign(problems_.empty() ? "\n" : ",\n");
  out += "    {\"kind\": \"";
  out += KindName(record.kind);
  out += record.selected ? "\", \"selected\": true, " : "\", \"selected\": false, ";
  AppendJsonField(out, "file", record.file);
  out += ", \"line\": ";
  AppendDecimal(out, record.line);
  out += ", \"column\": ";
  AppendDecimal(out, record.column);
  // 0 means no second line; the field is then left out, whereas an empty target below stays as
  // null.
  if (record.other_line != 0) {
    out += ", \"other_line\": ";
    AppendDecimal(out, record.other_line);
  }
  out += ", ";
  AppendJsonField(out, "value", record.value);
  if (record.target.empty()) {
    out += ", \"target\": null, ";
  } else {
    out += ", ";
    AppendJsonField(out, "target", record.target);
    out += ", ";
  }
  AppendJsonField(out, "text", record.text);
  out += '}';
  problems_ += out;
  // Counted after the append, so that an append that throws leaves the count in step with the
  // items.
  if (record.selected) ++selected_;
}

void Result::OnHelp() {
  help_ = true;
  // Copied now, because the watched string can change as further report lines are written; with no
  // line watched, help_line_ stays empty.
  if (report_line_ != nullptr) help_line_ = *report_line_;
}

void Result::OnFarUrl(const FarUrlAnswer& a) {
  // Absent parts are null, so that every item has every field.
  const auto text_or_null = [this](std::string_view text) {
    if (text.empty()) {
      item_ += "null";
    } else {
      AppendJsonString(item_, text);
    }
  };
  item_.assign(far_urls_.empty() ? "\n    {\"url\": " : ",\n    {\"url\": ");
  AppendJsonString(item_, a.url);
  item_ += ", \"outcome\": ";
  AppendJsonString(item_, a.outcome);
  item_ += ", \"status\": ";
  // Only a status above 0 is written as a number; anything else becomes null.
  if (a.status > 0) {
    item_ += Decimal(a.status);
  } else {
    item_ += "null";
  }
  item_ += ", \"final_url\": ";
  text_or_null(a.final_url);
  item_ += ", \"reason\": ";
  text_or_null(a.reason);
  item_ += a.cached ? ", \"cached\": true}" : ", \"cached\": false}";
  far_urls_ += item_;
}

void Result::OnFileTested(std::string_view name) {
  item_.assign(files_.empty() ? "\n    " : ",\n    ");
  AppendJsonString(item_, name);
  files_ += item_;
  // The raw name is kept beside its JSON form, because tested_files_bytes is made from the bytes
  // as they were.
  tested_.emplace_back(name);
  if (!IsUtf8(name)) tested_not_utf8_ = true;
}

std::string Result::Json(const std::vector<std::string>& arguments, End end, std::string_view fault,
                         int exit_status) const {
  std::string text;
  WriteJson(
      [&text](std::string_view piece) {
        text += piece;
        return true;
      },
      arguments, end, fault, exit_status);
  return text;
}

void Result::WriteJson(const std::function<bool(std::string_view)>& write,
                       const std::vector<std::string>& arguments, End end, std::string_view fault,
                       int exit_status) const {
  const Stats& s = run_.stats;
  const Options& o = run_.options;
  // This holds only the small framing text: it is handed over before each gathered array and then
  // assigned afresh.
  std::string out = "{\n";
  Field(out, "  ", "program");
  out += "\"webtrawl-ci\",\n";
  Field(out, "  ", "version");
  AppendJsonString(out, WEBTRAWL_VERSION);
  out += ",\n";
  Field(out, "  ", "arguments");
  out += JsonStringArray(arguments) + ",\n";
  if (std::string bytes = JsonBytesOfArray(arguments); bytes != "{}") {
    Field(out, "  ", "arguments_bytes");
    out += bytes + ",\n";
  }
  Field(out, "  ", "fail_on");
  out += JsonStringArray(KindNames(fail_on_)) + ",\n";
  Field(out, "  ", "end");
  out += "\"" + std::string(EndName(end)) + "\",\n";
  Field(out, "  ", "fault");
  // The fault text counts only for kFault; with another end it is ignored.
  if (end == End::kFault) {
    AppendJsonString(out, fault);
  } else {
    out += "null";
  }
  out += ",\n";
  Field(out, "  ", "exit_status");
  out += Decimal(exit_status) + ",\n";
  Field(out, "  ", "problems");
  out += '[';
  if (!write(out) || !write(problems_)) return;
  // Without items this closes as [] on one line; otherwise the last item lacks its line end, which
  // is added first.
  out = problems_.empty() ? "],\n" : "\n  ],\n";
  Field(out, "  ", "tested_files");
  out += '[';
  if (!write(out) || !write(files_)) return;
  out = files_.empty() ? "],\n" : "\n  ],\n";
  if (tested_not_utf8_) {
    Field(out, "  ", "tested_files_bytes");
    out += JsonBytesOfArray(tested_) + ",\n";
  }
  if (o.CheckFarUrls) {
    Field(out, "  ", "far_url_answers");
    out += '[';
    if (!write(out) || !write(far_urls_)) return;
    out = far_urls_.empty() ? "],\n" : "\n  ],\n";
  }
  Field(out, "  ", "summary");
  out += "{\n";
  // The values are finished JSON text: a number, an object or null, so they go out without quotes.
  // A check counts as on only when its option is above 0, so both 0 and -56 give null.
  const struct {
    std::string_view name;
    std::string value;
  } counts[] = {
      {"files_tested", Decimal(s.FilesTested)},
      {"anchors_seen", Decimal(s.AnchorsSeen)},
      {"relative_cites_seen", Decimal(s.RelativeCitesSeen)},
      {"directories", Citations(s.Directories)},
      {"filenames", Citations(s.Filenames)},
      {"anchors", Citations(s.Anchors)},
      {"local_urls", Decimal(s.LocalURLs)},
      {"odd_a_refs", Decimal(s.OddARefs)},
      {"make_relatives", Decimal(s.MakeRelatives)},
      {"not_htm", Decimal(s.NotHTM)},
      {"links_over_8_3", Count(o.Check83 > 0, s.LinksOver83)},
      {"links_upper_case", Count(o.CheckUpperCase > 0, s.LinksUpperCase)},
      {"links_backslash", Decimal(s.LinksBackslash)},
      {"repeated_names", Decimal(s.RepeatedNAMEs)},
      {"unused_names", Count(o.CheckUnusedName > 0, s.UnusedNAMEs)},
      {"unquoted", Count(o.CheckUnquoted > 0, s.UnQuoted)},
      {"empty_values", Decimal(s.EmptyValues)},
      {"far_urls", Decimal(s.FarURLs)},
  };
  for (std::size_t i = 0; i < std::size(counts); ++i) {
    Field(out, "    ", counts[i].name);
    out += counts[i].value;
    out += i + 1 < std::size(counts) ? ",\n" : "\n";
  }
  out += "  }\n}\n";
  write(out);
}

}  // namespace webtrawl::ci
