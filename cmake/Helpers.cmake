# cg_glob_sources(<var> <dir>): every .cpp below <dir>, re-globbed when files appear.
function(cg_glob_sources var dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${var} ${_srcs} PARENT_SCOPE)
endfunction()

# Test programs compile without optimisation or fuzzer coverage: their own code is
# small glue around the libraries under test (which keep both, so the tests prove
# the optimised build users run), and the optimiser was most of the build's time.
function(cg_test_compile_options target)
  target_compile_options(${target} PRIVATE -O0)
  if(CG_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  target_compile_definitions(${target} PRIVATE
    CG_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CG_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # what the programs a test starts preload: the sanitizer's runtime first, as
  # it must be, then the library that keeps every library loaded until exit
  if(CG_SANITIZE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE _asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    target_compile_definitions(${target} PRIVATE
      "CG_PROGRAM_PRELOAD=\"${_asan_runtime} $<TARGET_FILE:cg-keep-libraries-loaded>\"")
  endif()
endfunction()

# The main object and the precompiled headers the test programs share: the
# SDL games' tests get the Boost and YAML headers their code uses; the Rommé
# and engine tests only GoogleTest, since loading a header of Boost they never
# include cost GCC more per file than it saved.
function(cg_add_test_common)
  add_library(cg-test-common OBJECT ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  if(CG_SANITIZE)
    target_sources(cg-test-common PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/KeepLibrariesLoaded.cpp)
    add_library(cg-keep-libraries-loaded SHARED ${PROJECT_SOURCE_DIR}/tests/support/KeepLibrariesLoaded.cpp)
  endif()
  target_link_libraries(cg-test-common PRIVATE GTest::gtest Boost::headers)
  cg_test_compile_options(cg-test-common)
  target_precompile_headers(cg-test-common PRIVATE
    ${PROJECT_SOURCE_DIR}/cmake/pch.h <gtest/gtest.h>)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/cg-test-gtest.cpp
    CONTENT "// anchor of the test programs' lean precompiled header\n")
  add_library(cg-test-gtest OBJECT ${PROJECT_BINARY_DIR}/cg-test-gtest.cpp)
  target_link_libraries(cg-test-gtest PRIVATE GTest::gtest)
  cg_test_compile_options(cg-test-gtest)
  target_precompile_headers(cg-test-gtest PRIVATE <gtest/gtest.h>)
endfunction()

# Code of the Rommé program and its engine: it has its own signals and file
# formats and includes none of the shared precompiled header's Boost and YAML.
function(cg_is_romme_side var path)
  file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR} ${path})
  if(_relative MATCHES "^(d3d-engine|romme)(/|$)" OR _relative MATCHES "^tests/(romme_|velkor_|programs$)")
    set(${var} TRUE PARENT_SCOPE)
  else()
    set(${var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# cg_add_test_dir(<name> <libs...>): one GoogleTest executable from tests/<name>/*.cpp
function(cg_add_test_dir name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  if(NOT TARGET cg-test-common)
    cg_add_test_common()
  endif()
  # a folder below another ("programs/lurvenko") makes test_programs_lurvenko
  string(REPLACE "/" "_" _target test_${name})
  add_executable(${_target} ${_srcs} $<TARGET_OBJECTS:cg-test-common>)
  target_link_libraries(${_target} PRIVATE ${ARGN} GTest::gtest)
  cg_test_compile_options(${_target})
  # fewer per unit than the libraries: a unit of test files at -O0 is already long
  set_target_properties(${_target} PROPERTIES UNITY_BUILD_BATCH_SIZE 4)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GoogleTest's assertions end in an if/else made to stand in an unbraced if; GCC
    # warns of that else all the same (clang sees through it).
    target_compile_options(${_target} PRIVATE -Wno-dangling-else)
  endif()
  cg_is_romme_side(_romme ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  if(_romme)
    target_precompile_headers(${_target} REUSE_FROM cg-test-gtest)
  else()
    target_precompile_headers(${_target} REUSE_FROM cg-test-common)
  endif()
  gtest_discover_tests(${_target} DISCOVERY_TIMEOUT 60)
  set_property(GLOBAL APPEND PROPERTY CG_TEST_TARGETS ${_target})
endfunction()

# cg_test_environment(): every discovered test runs with the sanitizers'
# settings (CG_SANITIZER_ENVIRONMENT); called once all test folders are added.
# CTest reads the tests' lists only when it runs, so a script it includes after
# them sets the property (a list of several variables does not pass through
# gtest_discover_tests' PROPERTIES).
function(cg_test_environment)
  if(NOT CG_SANITIZE)
    return()
  endif()
  get_property(_targets GLOBAL PROPERTY CG_TEST_TARGETS)
  set(_script ${CMAKE_CURRENT_BINARY_DIR}/cg_test_environment.cmake)
  file(WRITE ${_script} "foreach(_target ${_targets})\n"
    "  if(DEFINED \${_target}_TESTS)\n"
    "    set_tests_properties(\${\${_target}_TESTS} PROPERTIES ENVIRONMENT \"${CG_SANITIZER_ENVIRONMENT}\")\n"
    "  endif()\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_script})
endfunction()

# cg_test_processors(<target> <count> <tests...>): those discovered tests of the
# target hold <count> of CTest's parallel slots, for tests that run several
# programs at once and would starve beside a full load of other tests.
function(cg_test_processors target count)
  set(_script ${CMAKE_CURRENT_BINARY_DIR}/cg_processors_${target}.cmake)
  file(WRITE ${_script} "foreach(_test ${ARGN})\n"
    "  list(FIND ${target}_TESTS \${_test} _at)\n"
    "  if(NOT _at EQUAL -1)\n"
    "    set_tests_properties(\${_test} PROPERTIES PROCESSORS ${count})\n"
    "  endif()\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_script})
endfunction()

# cg_add_fuzzer(<name> <source> <libs...>): a libFuzzer target when CG_FUZZ is on
function(cg_add_fuzzer name source)
  if(NOT CG_FUZZ)
    return()
  endif()
  add_executable(fuzz_${name} ${source})
  target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY CG_FUZZERS fuzz_${name})
endfunction()

# The heavy third-party headers are precompiled once and every library reuses
# them; compile options are equal across the libraries, so one copy fits all.
function(cg_use_shared_pch target)
  if(NOT TARGET cg-pch)
    # written only when it differs, so a second configure rebuilds nothing
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/cg-pch.cpp
      CONTENT "// anchor of the shared precompiled header\n")
    add_library(cg-pch OBJECT ${PROJECT_BINARY_DIR}/cg-pch.cpp)
    target_link_libraries(cg-pch PRIVATE Boost::headers)
    target_precompile_headers(cg-pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
  endif()
  target_precompile_headers(${target} REUSE_FROM cg-pch)
endfunction()

# cg_add_library(<name> <dir> <public libs...>): static library of every .cpp
# below <dir> except files named main.cpp; an interface library while empty.
function(cg_add_library name dir)
  cg_glob_sources(_srcs ${dir})
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  list(FILTER _srcs EXCLUDE REGEX "/data/")
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${dir})
    target_link_libraries(${name} PUBLIC ${ARGN})
    cg_is_romme_side(_romme ${dir})
    if(NOT _romme)
      cg_use_shared_pch(${name})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${dir})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# cg_markup_data(<target> <output dir> <source dir> <relative files...>): each
# UTF-8 markup source becomes the engine's UTF-16LE file of the same relative
# name below <output dir>; a source that would not read back fails the build.
function(cg_markup_data target outdir srcdir)
  set(_outs)
  foreach(_rel ${ARGN})
    set(_out ${outdir}/${_rel})
    get_filename_component(_dir ${_out} DIRECTORY)
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
      COMMAND velkor-markup ${srcdir}/${_rel} ${_out}
      DEPENDS velkor-markup ${srcdir}/${_rel}
      COMMENT "Markup ${_rel}" VERBATIM)
    list(APPEND _outs ${_out})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${_outs})
endfunction()

# cg_quiet_signal_connects(<files relative to the source tree...>): under
# AddressSanitizer, GCC reports Boost.Signals2's connect() as reading an
# uninitialised group key (the empty optional in group_key is copied whole; the
# sanitizer's scope poisoning hides from GCC that nothing reads it). The same files
# build without the warning when not sanitized, where it stays on.
function(cg_quiet_signal_connects)
  if(NOT (CG_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"))
    return()
  endif()
  foreach(_file ${ARGN})
    string(REGEX MATCH "^[^/]+" _dir ${_file})
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/${_file} DIRECTORY ${PROJECT_SOURCE_DIR}/${_dir}
      APPEND PROPERTY COMPILE_OPTIONS -Wno-maybe-uninitialized)
  endforeach()
endfunction()
