// The sanitized tests' leak check at exit names the library each leak came
// from, and tests/lsan.supp accepts the system libraries' own leaks by those
// names. A library unloaded before the check (the GL driver goes with its
// display) leaves its leaks nameless, and the address may by then belong to
// another file: in those runs no library is unloaded. Linked into every test
// program and preloaded into the programs the tests start.
#include <dlfcn.h>

extern "C" int dlclose(void*) { return 0; }
