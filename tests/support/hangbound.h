#pragma once

// How long a test lets something run that should end, or come, at once
// before it calls it a hang. CI runs the tests with as many jobs as cores on
// two cores, then again under AddressSanitizer, several times slower: a bound
// any tighter is a speed goal, and speed goals are the benchmarks' (bench/),
// never a test's.

namespace testsupport {

constexpr int kHangMs = 30000;
constexpr int kHangSeconds = kHangMs / 1000;

} // namespace testsupport
