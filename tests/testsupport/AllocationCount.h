#pragma once
// Counts heap requests while switched on, for tests that a code path allocates
// nothing. Using it replaces the global operator new of the test program.

namespace TovTest {

void countAllocations(bool on);
long allocationsCounted();
void resetAllocationCount();

} // namespace TovTest
