// DOS services that fail on demand, for tests of what the program does when the platform fails.
//
// A FaultyDos wraps any DosServices (the POSIX emulation, say) and passes every call through to
// it, counting the INT 21h calls from 1, except the calls it is told to fail: those never reach
// the wrapped services and come back as a failing DOS call does, carry set and AX = the code,
// every other register as it came in. INT 2Fh, the command tail and the environment block always
// pass through and are not counted.
//
// Two plans, which can be combined:
// - FailCall(n, code): the n-th INT 21h call (counting from 1) fails, once.
// - FailService(service, code): every call of one service fails. A service of 00h to FFh names
//   AH (3Fh: every read); a larger one names AX whole (716Ch: every long-name open, 4400h: every
//   device query).
// A call that both plans name fails with the code of FailCall.
//
// Before a call is failed, the observer given to OnFault (if any) runs with the call's index and
// its registers as they came in, so that a test can note the state of the run at the very moment
// of the failure (how much of the report was written, what the list file held).
//
// A call limit guards against a run that does not end: the call after the limit throws
// CallLimitReached, which the test catches, in place of letting the run loop for ever.
#ifndef TESTING_FAULTY_DOS_H_
#define TESTING_FAULTY_DOS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "testing/dos_service_names.h"

namespace webtrawl::testing {

class CallLimitReached : public std::runtime_error {
 public:
  explicit CallLimitReached(std::uint64_t limit);
};

class FaultyDos : public platform::DosServices {
 public:
  explicit FaultyDos(platform::DosServices& base) : base_(base) {}

  void Int21(platform::Regs& r) override;
  void Int2F(platform::Regs& r) override { base_.Int2F(r); }
  std::string CommandTail() const override { return base_.CommandTail(); }
  std::string EnvironmentBlock() const override { return base_.EnvironmentBlock(); }
  // Another thread's calls are not counted, and never fail here: they are the wrapped services'.
  std::unique_ptr<platform::DosServices> ForAnotherThread() const override {
    return base_.ForAnotherThread();
  }

  // The `index`-th INT 21h call (from 1) fails with `code`; a later FailCall replaces it.
  void FailCall(std::uint64_t index, std::uint16_t code);
  // Every call of `service` (AH when at most FFh, else AX) fails with `code`.
  void FailService(std::uint16_t service, std::uint16_t code);
  // Runs before each call that is failed.
  void OnFault(std::function<void(std::uint64_t index, const platform::Regs& r)> observer) {
    observer_ = std::move(observer);
  }
  // The call after `limit` calls throws CallLimitReached (and so does every later one).
  void LimitCalls(std::uint64_t limit) { limit_ = limit; }

  // INT 21h calls so far, the failed ones included.
  std::uint64_t Calls() const { return calls_; }
  // The service of every INT 21h call so far, in order (ServiceOf).
  const std::vector<std::uint16_t>& Services() const { return services_; }
  // The indexes of the calls that were failed, in order.
  const std::vector<std::uint64_t>& Failed() const { return failed_; }

 private:
  platform::DosServices& base_;
  std::uint64_t calls_ = 0;
  std::optional<std::uint64_t> limit_;
  std::optional<std::pair<std::uint64_t, std::uint16_t>> call_;
  std::map<std::uint16_t, std::uint16_t> services_failed_;
  std::function<void(std::uint64_t, const platform::Regs&)> observer_;
  std::vector<std::uint16_t> services_;
  std::vector<std::uint64_t> failed_;
};

}  // namespace webtrawl::testing

#endif  // TESTING_FAULTY_DOS_H_
