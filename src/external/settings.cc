/*
 * Turns setting texts into fields of Settings and prints the help for them, both from one table of
 * names. ReadSettings cuts a comma list into items and gives each to ReadSetting, which finds the
 * name in the table, checks by its type whether a value belongs there, and lets Apply parse and
 * store it. Parsing stops at the first error, and what earlier items have set stays set.
 */
#include "external/settings.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace webtrawl::external {
namespace {

// The type decides whether a value is required and which placeholder the help shows; the parsing
// itself goes by name, in Apply.
enum class Type { kFlag, kSeconds, kCount, kBytes, kText, kList };

struct Entry {
  std::string_view name;
  Type type;
  std::string_view help;
};

// A name added here needs a branch in Apply as well: without one it would be accepted and set
// nothing. The help lists the entries in this order.
constexpr Entry kEntries[] = {
    {"redirects", Type::kFlag, "report links that are permanently redirected"},
    {"fragments", Type::kFlag, "read far HTML pages and check the fragments of links to them"},
    {"connect-timeout", Type::kSeconds, "seconds to connect (default 10)"},
    {"timeout", Type::kSeconds, "seconds a request may take in all (default 30)"},
    {"retries", Type::kCount, "retries after 429, 503 and time-outs (default 3)"},
    {"retry-wait", Type::kSeconds, "seconds before the first retry, doubled each time (default 1)"},
    {"max-retry-wait", Type::kSeconds, "longest wait, Retry-After included (default 60)"},
    {"per-host", Type::kCount, "connections to one host at a time (default 4)"},
    {"connections", Type::kCount, "connections at a time in all (default 64)"},
    {"max-body", Type::kBytes, "bytes read of a page for its anchors (default 1048576)"},
    {"ca-file", Type::kText, "a file of CA certificates trusted as well"},
    {"cache", Type::kText, "the cache file (default $XDG_CACHE_HOME/webtrawl/far-urls.sqlite)"},
    {"no-cache", Type::kFlag, "neither read nor write the cache"},
    {"max-age", Type::kSeconds, "seconds a cached answer is used without asking (default 86400)"},
    {"cache-lock-timeout", Type::kSeconds, "seconds to wait for a cache in use (default 5)"},
    {"resolve", Type::kList, "HOST:PORT:ADDRESS, reach HOST there without looking it up"},
    {"resolved-only", Type::kFlag, "look up no host, reach only loopback addresses (for tests)"},
};

// Whole milliseconds of a number of seconds with at most three decimals, up to a day.
bool ReadSeconds(std::string_view text, std::uint32_t& ms) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  // A point needs digits on both sides: ".5" and "5." are refused, and so is a fourth decimal.
  if (whole.empty() || fraction.size() > 3 || (dot != std::string_view::npos && fraction.empty()))
    return false;
  std::uint64_t seconds = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return false;
    seconds = seconds * 10 + static_cast<unsigned>(c - '0');
    // Tested at each digit, so a long run of digits cannot overflow the sum.
    if (seconds > 86400) return false;
  }
  std::uint64_t thousandths = 0;
  // Missing decimals count as 0, which always gives thousandths: "0.2" reads 2, 0, 0 and makes 200
  // ms.
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return false;
    thousandths = thousandths * 10 + static_cast<unsigned>(c - '0');
  }
  ms = static_cast<std::uint32_t>(seconds * 1000 + thousandths);
  return true;
}

// Reads an unsigned decimal number that fills the whole text and is at least `min`; otherwise
// `value` keeps what it had. `min` must have exactly the type of `value`, hence 1u or
// std::size_t{1} in the calls.
template <typename Number>
bool ReadWhole(std::string_view text, Number& value, Number min) {
  Number n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars reports an empty text and an overflow through ec; the end test refuses a rest, as
  // in "12x".
  if (ec != std::errc() || end != text.data() + text.size() || n < min) return false;
  value = n;
  return true;
}

// A resolve entry is HOST:PORT:ADDRESS, the address in brackets when it is IPv6.
bool ValidResolve(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == 0 || first == std::string_view::npos) return false;
  // Only the first two colons separate, so those of an IPv6 address stay in it: "h:443:[::1]"
  // gives port 443 and address "[::1]". The address is only checked for not being empty.
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos || second == first + 1 || second + 1 == text.size())
    return false;
  std::uint32_t port = 0;
  return ReadWhole(text.substr(first + 1, second - first - 1), port, 1u) && port <= 65535;
}

// Stores one value under a name already found in the table. Flags and texts fall through to the
// final return; numbers return at once with the result of their check. An upper limit is tested
// after the field is written, so a refused number can remain in `s`.
bool Apply(std::string_view name, std::string_view value, Settings& s) {
  std::uint32_t n = 0;
  if (name == "redirects") s.report_redirects = true;
  if (name == "fragments") s.fragments = true;
  if (name == "no-cache") s.no_cache = true;
  if (name == "resolved-only") s.resolved_only = true;
  // A time-out of 0 would be none at all.
  if (name == "connect-timeout")
    return ReadSeconds(value, s.connect_timeout_ms) && s.connect_timeout_ms > 0;
  if (name == "timeout") return ReadSeconds(value, s.timeout_ms) && s.timeout_ms > 0;
  if (name == "retry-wait") return ReadSeconds(value, s.retry_wait_ms);
  if (name == "max-retry-wait") return ReadSeconds(value, s.max_retry_wait_ms);
  if (name == "cache-lock-timeout") return ReadSeconds(value, s.cache_lock_ms);
  if (name == "max-age") {
    if (!ReadSeconds(value, n)) return false;
    // Kept in whole seconds, with the fraction cut off: "1.9" gives 1, and "0.5" gives 0.
    s.max_age_s = n / 1000;
    return true;
  }
  if (name == "retries") return ReadWhole(value, s.retries, 0u) && s.retries <= 100;
  if (name == "per-host") return ReadWhole(value, s.per_host, 1u) && s.per_host <= 1000;
  if (name == "connections") return ReadWhole(value, s.connections, 1u) && s.connections <= 10000;
  if (name == "max-body")
    return ReadWhole(value, s.max_body, std::size_t{1}) && s.max_body <= (1u << 30);
  // Any text is accepted here; ReadSetting has already refused an empty one.
  if (name == "ca-file") s.ca_file = value;
  if (name == "cache") s.cache_file = value;
  if (name == "resolve") {
    if (!ValidResolve(value)) return false;
    // Entries add up, while a repeated setting of another kind overwrites its field.
    s.resolve.emplace_back(value);
  }
  return true;
}

}  // namespace

bool ReadSetting(std::string_view item, Settings& settings, std::string& error) {
  const std::size_t equals = item.find('=');
  // Without "=", `equals` is npos and substr takes the whole item as the name. Only the first "="
  // separates, so a value may contain more of them.
  const std::string_view name = item.substr(0, equals);
  const bool has_value = equals != std::string_view::npos;
  const std::string_view value = has_value ? item.substr(equals + 1) : std::string_view();
  for (const Entry& e : kEntries) {
    if (e.name != name) continue;
    // Even "redirects=" is refused: the "=" alone counts as a value.
    if (e.type == Type::kFlag && has_value) {
      error = "the setting \"" + std::string(name) + "\" takes no value";
      return false;
    }
    // "timeout" and "timeout=" end here alike.
    if (e.type != Type::kFlag && value.empty()) {
      error = "the setting \"" + std::string(name) + "\" needs a value";
      return false;
    }
    if (!Apply(name, value, settings)) {
      error =
          "bad value \"" + std::string(value) + "\" for the setting \"" + std::string(name) + "\"";
      return false;
    }
    return true;
  }
  error = "unknown setting \"" + std::string(name) + "\"";
  return false;
}

bool ReadSettings(std::string_view list, Settings& settings, std::string& error) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    // An empty item between two commas fails in ReadSetting as an unknown setting with an empty
    // name.
    if (!ReadSetting(list.substr(0, comma), settings, error)) return false;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
    // The loop would end quietly on an empty rest, so a trailing comma has to be caught here.
    if (list.empty()) {
      error = "empty setting at the end of the list";
      return false;
    }
  }
  return true;
}

std::string SettingsHelp(std::string_view prefix) {
  std::string text;
  for (const Entry& e : kEntries) {
    std::string left = std::string(prefix) + std::string(e.name);
    switch (e.type) {
      case Type::kFlag:
        break;
      case Type::kSeconds:
        left += "=S";
        break;
      case Type::kCount:
        left += "=N";
        break;
      case Type::kBytes:
        left += "=BYTES";
        break;
      case Type::kText:
        left += "=FILE";
        break;
      case Type::kList:
        left += "=H:P:A";
        break;
    }
    text += "  " + left;
    // Pads the name to 30 columns; a longer one still gets one space. With the prefix
    // "--external-", "timeout=S" makes 20 characters and gets 10 spaces, while
    // "cache-lock-timeout=S" makes 31 and gets one.
    text += left.size() < 30 ? std::string(30 - left.size(), ' ') : std::string(" ");
    text += std::string(e.help) + "\n";
  }
  return text;
}

}  // namespace webtrawl::external
