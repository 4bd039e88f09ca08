# cg_glob_sources(<var> <dir>): every .cpp below <dir>, re-globbed when files appear.
function(cg_glob_sources var dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${var} ${_srcs} PARENT_SCOPE)
endfunction()

# cg_add_test_dir(<name> <libs...>): one GoogleTest executable from tests/<name>/*.cpp
function(cg_add_test_dir name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(test_${name} ${_srcs} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(test_${name} PRIVATE ${ARGN} GTest::gtest)
  target_compile_definitions(test_${name} PRIVATE
    CG_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CG_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60)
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
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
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
