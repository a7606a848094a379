# SPDX-License-Identifier: GPL-3.0-or-later
# Runs ctest on a small project registered with the suite's conventions and
# checks what it reports: a program with a skipped and a failed case failed,
# one with a skipped and a passed case passed, one that skipped as a whole
# skipped; and ctest itself fails. No test of the suite may turn output into
# a skip.
#
#   cmake -DPROGRAM=... -DCONVENTIONS=... -DPROJECT_DIR=... -DWORK_DIR=... -DCTEST=...
#         -DSUITE_DIRS=dir;dir -P skip_convention.cmake

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}
                    -DPROGRAM=${PROGRAM} -DCONVENTIONS=${CONVENTIONS}
                RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the small project did not configure")
endif()
execute_process(COMMAND ${CTEST} --test-dir ${WORK_DIR}
                RESULT_VARIABLE ran OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("${report}")

set(expected
    "skipped-and-failed[ .]+\\*\\*\\*Failed"
    "skipped-and-passed[ .]+ Passed"
    "whole-program[ .]+\\*\\*\\*Skipped")
foreach(line IN LISTS expected)
    if(NOT report MATCHES "${line}")
        message(FATAL_ERROR "ctest did not report: ${line}")
    endif()
endforeach()
if(ran EQUAL 0)
    message(FATAL_ERROR "ctest passed a run with a failed case")
endif()

foreach(dir IN LISTS SUITE_DIRS)
    file(GLOB_RECURSE listed ${dir}/*.cmake ${dir}/CMakeLists.txt)
    foreach(file IN LISTS listed)
        if(file STREQUAL CMAKE_CURRENT_LIST_FILE)
            continue()
        endif()
        file(STRINGS ${file} found REGEX "SKIP_REGULAR_EXPRESSION")
        if(found)
            message(FATAL_ERROR "${file} turns output into a skip: ${found}")
        endif()
    endforeach()
endforeach()
