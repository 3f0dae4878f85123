/*
 * Drives a FaultyDos over a ScriptedDos and compares both sides: the registers the caller gets
 * back, and the log of the wrapped services, which shows whether a call got through. The scripted
 * services have no files and mostly no scripts here, so calls that pass are answered by their
 * built-in replies.
 */
#include "testing/faulty_dos.h"

#include <gtest/gtest.h>

#include "testing/scripted_dos.h"

namespace webtrawl::testing {
namespace {

using platform::Regs;

// Starts from fresh registers on each call, so a carry seen afterwards comes from that call alone;
// CX holds a known value to show whether a failure disturbs it.
Regs Call21(FaultyDos& dos, std::uint16_t ax, std::uint16_t bx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = 0x1234;
  dos.Int21(r);
  return r;
}

TEST(FaultyDos, FailsOnlyTheNamedCallAndPassesTheOthersThrough) {
  ScriptedDos scripted;
  FaultyDos dos(scripted);
  dos.FailCall(2, 5);
  Regs first = Call21(dos, 0x1900);
  Regs second = Call21(dos, 0x1900);
  Regs third = Call21(dos, 0x1900);
  EXPECT_FALSE(first.carry);
  EXPECT_EQ(first.al(), 2);  // drive C, as the wrapped services answer
  EXPECT_TRUE(second.carry);
  EXPECT_EQ(second.ax, 5);
  EXPECT_EQ(second.cx, 0x1234);  // the other registers as they came in
  EXPECT_FALSE(third.carry);
  // The failed call never reached the wrapped services.
  EXPECT_EQ(scripted.Log().size(), 2u);
  EXPECT_EQ(dos.Calls(), 3u);
  EXPECT_EQ(dos.Failed(), std::vector<std::uint64_t>{2});
}

TEST(FaultyDos, FailsEveryCallOfAServiceByAhOrByAx) {
  ScriptedDos scripted;
  FaultyDos dos(scripted);
  dos.FailService(0x3F, 6);    // every read, whatever AL holds
  dos.FailService(0x4300, 5);  // reading attributes only, not setting them (4301h)
  struct Row {
    std::uint16_t ax;
    bool fails;
    std::uint16_t code;
  };
  // The fourth row differs from the third only in AL and passes, since a plan for 4300h names AX
  // whole; the last row shows that a service plan is not used up.
  const Row rows[] = {{0x3F00, true, 6},  {0x3F01, true, 6},  {0x4300, true, 5},
                      {0x4301, false, 0}, {0x4000, false, 0}, {0x3F00, true, 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(ServiceName(row.ax));
    Regs r = Call21(dos, row.ax, 5);
    EXPECT_EQ(r.carry, row.fails);
    if (row.fails) {
      EXPECT_EQ(r.ax, row.code);
    }
  }
  // Indexes count the calls that passed as well, so the failures in rows 1, 2, 3 and 6 keep those
  // numbers.
  EXPECT_EQ(dos.Failed(), (std::vector<std::uint64_t>{1, 2, 3, 6}));
  EXPECT_EQ(dos.Services(), (std::vector<std::uint16_t>{0x3F, 0x3F, 0x4300, 0x4301, 0x40, 0x3F}));
}

TEST(FaultyDos, TheCallPlanWinsOverTheServicePlanAndTheObserverSeesTheCall) {
  ScriptedDos scripted;
  FaultyDos dos(scripted);
  dos.FailService(0x716C, 5);
  dos.FailCall(1, 3);
  // Collects AX as the observer sees it: 716Ch proves that it runs before the error code replaces
  // AX.
  std::vector<std::pair<std::uint64_t, std::uint16_t>> seen;
  dos.OnFault([&](std::uint64_t index, const Regs& r) { seen.emplace_back(index, r.ax); });
  EXPECT_EQ(Call21(dos, 0x716C).ax, 3);
  // The plan for call 1 is spent by its index, so call 2 falls to the service plan and its code 5.
  EXPECT_EQ(Call21(dos, 0x716C).ax, 5);
  EXPECT_FALSE(Call21(dos, 0x7143).carry);
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, std::uint16_t>>{{1, 0x716C}, {2, 0x716C}}));
}

TEST(FaultyDos, PassesInt2FAndTheProgramSegmentPrefixThroughUncounted) {
  ScriptedDos scripted;
  scripted.Windows();
  scripted.SetTail("a.htm");
  FaultyDos dos(scripted);
  dos.FailService(0x16, 5);  // AH of 160Ah: no INT 21h service, and INT 2Fh is never failed
  Regs r;
  r.ax = 0x160A;
  dos.Int2F(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.bx, 0x0400);
  EXPECT_EQ(dos.CommandTail(), "a.htm");
  EXPECT_EQ(dos.EnvironmentBlock(), scripted.EnvironmentBlock());
  EXPECT_EQ(dos.Calls(), 0u);
}

TEST(FaultyDos, StopsARunThatGoesBeyondItsCallLimit) {
  ScriptedDos scripted;
  FaultyDos dos(scripted);
  dos.LimitCalls(2);
  Call21(dos, 0x1900);
  Call21(dos, 0x1900);
  // Thrown twice to show that the limit holds on after the first throw; the log then still has the
  // two calls made within it.
  EXPECT_THROW(Call21(dos, 0x1900), CallLimitReached);
  EXPECT_THROW(Call21(dos, 0x1900), CallLimitReached);
  EXPECT_EQ(scripted.Log().size(), 2u);
}

TEST(FaultyDos, NamesServicesAsTheCallLogsDo) {
  Regs r;
  r.ax = 0x3F00;
  EXPECT_EQ(ServiceName(ServiceOf(r)), "3F");
  r.ax = 0x716C;
  EXPECT_EQ(ServiceName(ServiceOf(r)), "716C");
  r.ax = 0x4301;
  EXPECT_EQ(ServiceName(ServiceOf(r)), "4301");
  // AL is dropped for 42h, whose sub-function is not part of the service number.
  r.ax = 0x4202;
  EXPECT_EQ(ServiceName(ServiceOf(r)), "42");
}

}  // namespace
}  // namespace webtrawl::testing
