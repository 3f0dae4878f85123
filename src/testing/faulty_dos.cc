#include "testing/faulty_dos.h"

#include <cstdio>

namespace webtrawl::testing {

std::uint16_t ServiceOf(const platform::Regs& r) {
  switch (r.ah()) {
    case 0x43:
    case 0x44:
    case 0x57:
    case 0x71:
      return r.ax;
    default:
      return r.ah();
  }
}

std::string ServiceName(std::uint16_t service) {
  char text[8];
  std::snprintf(text, sizeof text, service > 0xFF ? "%04X" : "%02X", service);
  return text;
}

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
  if (limit_ && calls_ >= *limit_) throw CallLimitReached(*limit_);
  const std::uint64_t index = ++calls_;
  services_.push_back(ServiceOf(r));
  std::optional<std::uint16_t> code;
  if (call_ && call_->first == index) {
    code = call_->second;
  } else if (auto whole = services_failed_.find(r.ax);
             r.ax > 0xFF && whole != services_failed_.end()) {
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
