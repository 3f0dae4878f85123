#include <algorithm>
#include <map>
#include <tuple>

#include "ci/formats.h"
#include "ci/utf8.h"

namespace webtrawl::ci {
namespace {

// A name as a line of text can show it: no control bytes, Unicode throughout.
std::string Shown(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : ToUtf8(bytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Place(const Record& record) {
  // An orphan is a page, not a place in one.
  if (record.kind == Kind::kOrphanPage) return Shown(record.file);
  if (record.file.empty()) return Shown(record.target.empty() ? record.value : record.target);
  return Shown(record.file) + ":" + std::to_string(record.line) + ":" +
         std::to_string(record.column);
}

bool PlaceBefore(const Record* a, const Record* b) {
  return std::tie(a->file, a->line, a->column) < std::tie(b->file, b->line, b->column);
}

}  // namespace

bool UseColour(bool terminal, const char* no_color) {
  return terminal && (no_color == nullptr || *no_color == '\0');
}

std::string TextFormat(const std::vector<Record>& records, bool colour) {
  // The key of a line: the kind and the resolved target, or for a problem that is not about a
  // link, the kind, the page and the value.
  std::map<std::tuple<Kind, std::string_view, std::string_view>, std::vector<const Record*>> lines;
  for (const Record& record : records) {
    const auto key =
        record.target.empty()
            ? std::make_tuple(record.kind, std::string_view(record.file),
                              std::string_view(record.value))
            : std::make_tuple(record.kind, std::string_view(), std::string_view(record.target));
    lines[key].push_back(&record);
  }
  std::vector<std::vector<const Record*>*> ordered;
  for (auto& [key, places] : lines) {
    std::stable_sort(places.begin(), places.end(), PlaceBefore);
    ordered.push_back(&places);
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
    return PlaceBefore(a->front(), b->front());
  });
  const std::string_view bold = colour ? "\x1b[1m" : "";
  const std::string_view reset = colour ? "\x1b[0m" : "";
  std::string text;
  for (const std::vector<const Record*>* places : ordered) {
    const Record& first = *places->front();
    text += bold;
    text += Place(first);
    text += reset;
    text += ": ";
    if (colour) text += first.selected ? "\x1b[31m" : "\x1b[33m";
    text += KindName(first.kind);
    text += reset;
    text += ": ";
    // A root named on the command line has no link: its name stands for it.
    text += Shown(first.value.empty() ? first.target : first.value);
    if (!first.value.empty() && !first.target.empty() && first.target != first.value) {
      text += " (" + Shown(first.target) + ")";
    }
    constexpr std::size_t kMorePlaces = 3;
    for (std::size_t i = 1; i < places->size() && i <= kMorePlaces; ++i) {
      text += i == 1 ? "; also " : ", ";
      text += Place(*(*places)[i]);
    }
    if (places->size() > kMorePlaces + 1) {
      text += " and " + std::to_string(places->size() - kMorePlaces - 1) + " more";
    }
    text += '\n';
  }
  return text;
}

}  // namespace webtrawl::ci
