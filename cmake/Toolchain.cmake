# Compiler cache, warnings and sanitizers for every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # precompiled headers need this sloppiness to be cacheable; set it at build time
  # paths relative to the source tree, so every clone and worktree shares the cache
  set(_cg_ccache ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_cg_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_cg_ccache})
  # clang stamps its precompiled headers with their build time, so without this
  # every rebuilt header would miss the cache for each file that uses it
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# A unity unit includes the sources, so GCC takes each for a header and warns of
# every type in an anonymous namespace that a class of it uses, though each lives
# in one unit alone.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()
# Every build prints no warning, so a new one fails it. Third-party headers come
# in as system includes and stay quiet; a false warning of ours is silenced where
# it arises, saying why.
if(CG_WERROR)
  add_compile_options(-Werror)
endif()
# An unspecified evaluation order or an uninitialised read gives results that
# differ between compilers: such code does not build, whatever CG_WERROR says.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Werror=unsequenced -Werror=uninitialized -Werror=sometimes-uninitialized)
else()
  add_compile_options(-Werror=sequence-point -Werror=uninitialized -Werror=init-self)
endif()
# SDL_mixer's and Boost's flags define these for their users; every target gets
# them so one precompiled header reads the same everywhere (GCC refuses a header
# built with a define the file lacks).
add_compile_definitions(_REENTRANT _DEFAULT_SOURCE _XOPEN_SOURCE=600
  BOOST_ALL_NO_LIB BOOST_FILESYSTEM_DYN_LINK BOOST_SYSTEM_DYN_LINK)
# most targets get -pthread through SDL or Threads anyway; giving it to all keeps
# one precompiled header usable by every library and test
add_compile_options(-pthread)

if(CG_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # sanitizer reports need file and line only; full debug info doubles the
  # object files and the link time of a hundred test programs
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-gline-tables-only)
  else()
    add_compile_options(-g1)
  endif()
  # A sanitized position-independent program starts by relocating a million
  # pointers in its instrumented data, a fifth of a second at every test's start;
  # a program at a fixed address has none to relocate.
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
  # Every test, also when CTest is run by hand: a report ends the process that
  # made it (so its test fails), leaks are reported at exit, and the leaks of
  # the system's libraries (GL driver, D-Bus) are suppressed by name. The
  # programs the tests start inherit it. A report names eight callers of each
  # allocation and release, not thirty: unwinding and storing every allocation's
  # callers was a tenth of the suite's time.
  set(CG_SANITIZER_ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:malloc_context_size=8"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endif()

# lld links the many test programs several times faster than the default linker
find_program(CG_LLD ld.lld)
if(CG_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(CG_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CG_FUZZ needs clang")
  endif()
  # coverage for the libraries; the fuzz executables link the fuzzer runtime
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
