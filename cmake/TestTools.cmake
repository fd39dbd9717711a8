# What the tests and benchmarks need beyond the build: each missing one stops
# the configuration with one message naming the Debian package that brings it.

function(tessivar_missing_for_tests what package)
  message(FATAL_ERROR "The tests and benchmarks need ${what} (Debian package ${package}). "
    "Install it with `bash scripts/setup.sh --tests`, or configure without them: "
    "-DTESSIVAR_TESTS=OFF -DTESSIVAR_BENCH=OFF.")
endfunction()

# find_program for a tool the tests run; system tools may sit in sbin.
function(tessivar_test_tool var program package)
  find_program(${var} ${program} PATHS /usr/sbin /sbin)
  if(NOT ${var})
    tessivar_missing_for_tests("the program ${program}" ${package})
  endif()
endfunction()

# find_package for a library or interpreter the tests use.
macro(tessivar_test_package name package)
  find_package(${name} ${ARGN})
  if(NOT ${name}_FOUND)
    tessivar_missing_for_tests("${name}" ${package})
  endif()
endmacro()
