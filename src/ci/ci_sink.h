// The console's sink for the checker's run inside webtrawl-ci: the report goes on to another
// sink unchanged, a pause never reads (a pipeline has no one to press Enter), and the end of the
// program is where webtrawl-ci writes its result and picks its exit status.
#ifndef WEBTRAWL_CI_CI_SINK_H_
#define WEBTRAWL_CI_CI_SINK_H_

#include <functional>
#include <string>
#include <string_view>

#include "common/console.h"

namespace webtrawl::ci {

class CiSink final : public ConsoleSink {
 public:
  // What the program ends with: the exit status and the whole text for standard error.
  struct Ending {
    int status = 0;
    std::string error_text;
  };
  // Called once, at the end, with the checker's exit status and its line for standard error.
  using EndFunction = std::function<Ending(int status, std::string_view error_line)>;

  // Writes to `report`, which must outlive the sink, and ends through it with what `end` says.
  CiSink(ConsoleSink& report, EndFunction end) : report_(report), end_(std::move(end)) {}

  bool Write(std::string_view bytes) override { return report_.Write(bytes); }
  bool Flush() override { return report_.Flush(); }
  std::string Fault() const override { return report_.Fault(); }
  // Always the end of the input, so the console never asks again.
  bool ReadLine() override { return false; }
  [[noreturn]] void Exit(int status, std::string_view error_line) override;

 private:
  ConsoleSink& report_;
  EndFunction end_;
};

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_CI_SINK_H_
