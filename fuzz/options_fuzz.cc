// Fuzzes the number reader and the option parser. The input is a byte of knobs, a number text and
// a field end, then a command tail. The number must read alike whatever range it is asked for,
// with blanks before it and written again in decimal or in hexadecimal; the command tail, run
// over a scripted platform on which no file exists, must end the program with status 0 and
// nothing on standard error, whatever options it holds.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/run_context.h"
#include "driver/command_line.h"
#include "fuzz/fuzz_input.h"
#include "lfn/file_layer.h"
#include "testing/scripted_dos.h"
#include "testing/string_sink.h"

namespace {

using webtrawl::ReadNumber;
using webtrawl::fuzz::Require;

constexpr std::int64_t kWidest = std::numeric_limits<std::int64_t>::max();

std::string Hex(std::int64_t value) {
  char digits[32];
  auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  return std::string(digits, end);
}

// The number as the standard library reads its digits, for comparison.
std::optional<std::int64_t> Reference(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const bool hex = text.starts_with('$');
  if (hex) text.remove_prefix(1);
  std::uint64_t magnitude = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, magnitude, hex ? 16 : 10);
  if (text.empty() || error != std::errc() || stop != end || magnitude > 0xFFFFFFFF)
    return std::nullopt;
  const auto value = static_cast<std::int64_t>(magnitude);
  return negative ? -value : value;
}

void CheckNumber(std::string_view text, std::uint8_t knobs) {
  const std::optional<std::int64_t> wide = ReadNumber(text, -kWidest, kWidest);
  const std::int64_t ranges[][2] = {
      {0, 255}, {0, 0xFFFFFFFF}, {-1, 1}, {knobs - 128, knobs * 1000003LL}};
  for (const auto& range : ranges) {
    const bool in_range = wide && *wide >= range[0] && *wide <= range[1];
    Require(ReadNumber(text, range[0], range[1]) == (in_range ? wide : std::nullopt),
            "a range only refuses numbers, it never changes one");
  }
  Require(ReadNumber(" " + std::string(text), -kWidest, kWidest) == wide,
          "a blank before the number changes nothing");

  Require(wide == Reference(text), "the number reads as the standard library reads it");
  if (!wide) return;
  const std::int64_t v = *wide;
  const std::int64_t magnitude = v < 0 ? -v : v;
  Require(magnitude <= 0xFFFFFFFF, "no magnitude beyond 4294967295 is read");
  Require(ReadNumber(std::to_string(v), -kWidest, kWidest) == v, "the decimal form reads back");
  Require(ReadNumber("$" + Hex(magnitude), -kWidest, kWidest) == magnitude,
          "the hexadecimal form reads back");
  Require(ReadNumber("-$" + Hex(magnitude), -kWidest, kWidest) == -magnitude,
          "a minus sign negates");
  Require(ReadNumber("+" + std::to_string(magnitude), -kWidest, kWidest) == magnitude,
          "a plus sign changes nothing");
}

void CheckCommandLine(std::string_view tail, std::uint8_t knobs) {
  webtrawl::testing::ScriptedDos dos;
  if (knobs & 1) dos.Windows();
  dos.SetTail(std::string(tail));
  webtrawl::testing::StringConsole console;
  webtrawl::lfn::FileLayer files(dos, console);
  webtrawl::RunContext run(console);
  try {
    webtrawl::RunProgram(run, files);
  } catch (const webtrawl::ProgramEnded& end) {
    Require(end.status == 0, "the program decides its own end: status 0");
    Require(end.error_line.empty(), "an end the program decides writes nothing on standard error");
    Require(end.output == console.Captured(), "the end carries the whole report");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  webtrawl::fuzz::FuzzInput input(data, size);
  const std::uint8_t knobs = input.Byte();
  CheckNumber(input.Field(), knobs);
  if (input.Rest().size() <= 4096) CheckCommandLine(input.Rest(), knobs);
  return 0;
}
