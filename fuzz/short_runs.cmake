# The fuzz targets built with clang in a build folder of their own inside this one, and a
# short run of each as a test: its seed corpus, then a few seconds of new inputs. The outer
# build's compiler may be any; the targets need clang's libFuzzer.
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
find_program(ZOLM_CLANG clang REQUIRED)
find_program(ZOLM_CLANGXX clang++ REQUIRED)
set(ZOLM_FUZZ_SHORT_SECONDS 3 CACHE STRING "Seconds of new inputs in each fuzz target's test")
# Built after the rest (`make build` asks for it), so that its jobs do not add to the
# outer build's.
set(ZOLM_FUZZ_BUILD_JOBS 4 CACHE STRING "Parallel jobs of the fuzz targets' build")
set(zolm_fuzz_dir ${CMAKE_BINARY_DIR}/fuzz-build)
ExternalProject_Add(zolm_fuzz_targets
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${zolm_fuzz_dir}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=${ZOLM_CLANG}
             -DCMAKE_CXX_COMPILER=${ZOLM_CLANGXX} -DZOLM_FUZZ=ON -DZOLM_BUILD_TESTS=OFF
             -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${zolm_fuzz_dir} --target zolm_fuzz_all -j ${ZOLM_FUZZ_BUILD_JOBS}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ON)
# A bare `cmake --build` leaves the targets out: the first test builds them (a quick
# no-op after `make build`), and the short runs wait for it.
add_test(NAME fuzz_short.build
         COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target zolm_fuzz_targets)
set_tests_properties(fuzz_short.build PROPERTIES TIMEOUT 3600 LABELS fuzz FIXTURES_SETUP zolm_fuzz_targets)
foreach(name ${ZOLM_FUZZ_TARGETS})
  add_test(NAME fuzz_short.${name}
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fuzz-short.sh ${zolm_fuzz_dir}/fuzz/${name}
                   ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name} ${CMAKE_BINARY_DIR}/fuzz-short/${name}
                   ${ZOLM_FUZZ_SHORT_SECONDS})
  set_tests_properties(fuzz_short.${name} PROPERTIES TIMEOUT 120 LABELS fuzz FIXTURES_REQUIRED zolm_fuzz_targets)
endforeach()
