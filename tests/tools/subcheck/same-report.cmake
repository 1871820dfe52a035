# Runs subcheck (the host's, or the Windows one under Wine) on one file in
# this folder and compares its report and exit status with the committed
# ones, so that both builds are seen to report the same.
#   cmake -DEXPECTED=<report> -DSTATUS=<n> -DWORKDIR=<dir> -P same-report.cmake -- <command>...
set(command "")
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(seen_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(seen_separator TRUE)
  endif()
endforeach()
execute_process(COMMAND ${command} WORKING_DIRECTORY ${WORKDIR} OUTPUT_VARIABLE report RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, not ${STATUS}; the report:\n${report}")
endif()
if(NOT report STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/subcheck-report-differs.txt "${report}")
  message(FATAL_ERROR "the report differs from ${EXPECTED}; it is in "
          "${CMAKE_CURRENT_BINARY_DIR}/subcheck-report-differs.txt:\n${report}")
endif()
