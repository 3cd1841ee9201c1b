# Runs one scenario through zorbo-script from the repository's top and compares what it writes
# with the expected output. Snapshots (@OUT@) go to the build directory.
# Without the project's policies a script run with -P reads "@OUT@" as a variable reference, and
# the snapshots went to a folder named "@OUT@" that does not exist.
cmake_policy(SET CMP0053 NEW)
file(READ "${SCRIPT}" text)
string(REPLACE "@OUT@" "${OUT}" text "${text}")
get_filename_component(name "${SCRIPT}" NAME_WE)
set(configured "${OUT}/${name}.zs")
file(WRITE "${configured}" "${text}")

unset(ENV{TVX_TRACE})
unset(ENV{TVX_PROJECT_PATH})
# EMULATOR runs a program of another system's (Wine for the Windows build); empty otherwise.
execute_process(COMMAND ${EMULATOR} "${RUNNER}" "${configured}"
                WORKING_DIRECTORY "${SOURCE}"
                OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE code
                TIMEOUT 60)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "zorbo-script ${name}: exit ${code}\n${errors}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT actual STREQUAL expected)
  file(WRITE "${OUT}/${name}.actual" "${actual}")
  message(FATAL_ERROR "${name}: the output differs from the expected one:\n  diff ${EXPECTED} ${OUT}/${name}.actual\n${actual}")
endif()
