/*
 * Decides for each INT 21h call whether the wrapped services see it or a planned failure answers
 * it.
 */
#include "testing/faulty_dos.h"

namespace webtrawl::testing {

CallLimitReached::CallLimitReached(std::uint64_t limit)
    : std::runtime_error("more than " + std::to_string(limit) +
                         " INT 21h calls: the run does not end") {}

void FaultyDos::FailCall(std::uint64_t index, std::uint16_t code) {
  call_.emplace(index, code);
}

void FaultyDos::FailService(std::uint16_t service, std::uint16_t code) {
  services_failed_[service] = code;
}

void FaultyDos::Int21(platform::Regs& r) {
  // Checked before the count goes up, so a refused call is neither counted nor recorded, and
  // calls_ stays at the limit, which makes later calls throw too.
  if (limit_ && calls_ >= *limit_) throw CallLimitReached(*limit_);
  const std::uint64_t index = ++calls_;
  services_.push_back(ServiceOf(r));
  std::optional<std::uint16_t> code;
  if (call_ && call_->first == index) {
    code = call_->second;
  } else if (auto whole = services_failed_.find(r.ax);
             r.ax > 0xFF && whole != services_failed_.end()) {
    // Only an AX above FFh is looked up whole; AX = 003Fh must not match a plan for AH = 3Fh.
    code = whole->second;
  } else if (auto by_ah = services_failed_.find(r.ah()); by_ah != services_failed_.end()) {
    code = by_ah->second;
  }
  if (!code) {
    base_.Int21(r);
    return;
  }
  if (observer_) observer_(index, r);
  failed_.push_back(index);
  r.carry = true;
  r.ax = *code;
}

}  // namespace webtrawl::testing
