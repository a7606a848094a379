# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DPROGRAM=... -DARGUMENT=... -DEXPECTED=regex -P one_line_answer.cmake
# The program answers ARGUMENT with one line matching EXPECTED and exits 0,
# with no display to open a window on: the platform is X11 with no DISPLAY,
# where making a window would fail.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb
            ${PROGRAM} ${ARGUMENT}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 20)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGUMENT}: exit ${result}; stderr: ${errors}")
endif()
if(NOT errors STREQUAL "")
    message(FATAL_ERROR "${ARGUMENT}: wrote to stderr: ${errors}")
endif()
if(NOT output MATCHES "^[^\n]+\n$")
    message(FATAL_ERROR "${ARGUMENT}: not one line: [${output}]")
endif()
if(NOT output MATCHES "${EXPECTED}")
    message(FATAL_ERROR "${ARGUMENT}: [${output}] does not match ${EXPECTED}")
endif()
