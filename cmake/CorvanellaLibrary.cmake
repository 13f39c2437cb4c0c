# One library per folder: every .cpp in the folder (or in the listed FOLDERS below it), headers
# included as "folder/Name.h" from the source root. Static, but shared in the test build: there
# every test program would otherwise carry its own sanitized copy of the whole program, about
# 20 GB for the tree of them.
function(corvanella_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PKG;FOLDERS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS ".")
  endif()
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB folder_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND sources ${folder_sources})
  endforeach()
  add_library(${name} ${CORVANELLA_LIBRARY_KIND} ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  foreach(pkg IN LISTS ARG_PKG)
    target_link_libraries(${name} PUBLIC PkgConfig::${pkg})
  endforeach()
endfunction()

# One test program per *_test.cpp file of a test folder; CTest runs each test case in its own
# process, so shared instances start fresh. PROPERTIES are added to every test case's (for
# example a RESOURCE_LOCK for tests that must not run at the same time).
function(corvanella_tests)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PROPERTIES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(test IN LISTS tests)
    get_filename_component(stem "${test}" NAME_WE)
    set(target "${prefix}_${stem}")
    add_executable(${target} "${test}")
    target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} corvanella_testsupport GTest::gmock_main)
    target_compile_definitions(${target} PRIVATE
      CORVANELLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      CORVANELLA_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/../shared/fixtures")
    # Listed once when linked, beside the rest of the build, with a bound only a hung program
    # reaches: listing at ctest's start ran one program after another and timed out under load.
    gtest_discover_tests(${target} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 600
      PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
  endforeach()
endfunction()
