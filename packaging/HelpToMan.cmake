# Writes a command's manual page from its own --help, so that the two cannot disagree:
#   cmake -DPROGRAM=... -DNAME=... -DSUMMARY=... -DVERSION=... [-DEXTRA=file] -DOUTPUT=... -P HelpToMan.cmake
# The help's "Usage:" block becomes SYNOPSIS and the rest DESCRIPTION, both kept line for line
# (no filling), so the page reads exactly as --help prints. EXTRA holds further sections in
# troff (FILES, SEE ALSO ...), appended as they are.

foreach(var PROGRAM NAME SUMMARY VERSION OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "HelpToMan: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${PROGRAM} --help
  OUTPUT_VARIABLE help RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "HelpToMan: '${PROGRAM} --help' failed (${status}): ${errors}")
endif()

# Text as troff reads it literally in no-fill mode: backslashes, minus signs and quotes that
# must stay ASCII, and no line taken for a request.
function(troff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE "'" "\\(aq" text "${text}")
  string(REPLACE "`" "\\(ga" text "${text}")
  # (CMake's "^" matches again after every replacement, so each line start is found as "\n".)
  string(REPLACE "\n." "\n\\&." text "\n${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX REPLACE "\n+$" "" help "${help}")
set(synopsis "")
set(description "${help}")
if(help MATCHES "^Usage:\n")
  string(FIND "${help}" "\n\n" end)
  if(end EQUAL -1)
    string(LENGTH "${help}" end)
  endif()
  math(EXPR length "${end} - 7")
  string(SUBSTRING "${help}" 7 ${length} synopsis)
  math(EXPR rest "${end} + 2")
  string(SUBSTRING "${help}" ${rest} -1 description)
  # The usage lines are indented under their heading in --help; SYNOPSIS indents them itself.
  string(REPLACE "\n  " "\n" synopsis "\n${synopsis}")
  string(SUBSTRING "${synopsis}" 1 -1 synopsis)
  string(REGEX REPLACE "\n+$" "" synopsis "${synopsis}")
endif()

troff_text(synopsis "${synopsis}")
troff_text(description "${description}")
troff_text(name "${NAME}")
troff_text(summary "${SUMMARY}")
string(TOUPPER "${name}" title)

set(page ".TH ${title} 1 \"\" \"Tolvera ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${name} \\- ${summary}\n")
if(NOT synopsis STREQUAL "")
  string(APPEND page ".SH SYNOPSIS\n.nf\n${synopsis}\n.fi\n")
endif()
string(APPEND page ".SH DESCRIPTION\n.nf\n${description}\n.fi\n")
if(DEFINED EXTRA)
  file(READ "${EXTRA}" extra)
  string(APPEND page "${extra}")
endif()
file(WRITE "${OUTPUT}" "${page}")
