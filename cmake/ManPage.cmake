# Builds one manual page: a man source from doc/man with @ZEDA_VERSION@ set
# and, when HELP_OF names the program, @ZEDA_HELP_OPTIONS@ and
# @ZEDA_HELP_COMMANDS@ filled from its --help text, so that the page lists
# every option and command the program has. The result is compressed the way
# Debian ships manual pages.
#
#   cmake -DIN=page.1.in -DOUT=page.1.gz -DVERSION=1.2.3 [-DHELP_OF=program] -DGZIP=gzip -P ManPage.cmake

file(READ "${IN}" page)

# Text safe for a man source line: backslashes and hyphens escaped, and no
# line starting with a control character.
function(man_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE "\"" "\\(dq" text "${text}")
  set(${out} "\\&${text}" PARENT_SCOPE)
endfunction()

if(HELP_OF)
  execute_process(COMMAND "${HELP_OF}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HELP_OF} --help failed (${status})")
  endif()
  string(REPLACE ";" "\\;" help "${help}")
  string(REPLACE "\n" ";" lines "${help}")
  set(section "")
  set(options "")
  set(commands "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[^ ]")
      set(section "${line}")
    elseif(line MATCHES "^  -")
      # "  --name VALUE   what it does": the name ends at the first double space.
      string(SUBSTRING "${line}" 2 -1 line)
      string(FIND "${line}" "  " gap)
      if(gap EQUAL -1)
        set(name "${line}")
        set(text "")
      else()
        string(SUBSTRING "${line}" 0 ${gap} name)
        string(SUBSTRING "${line}" ${gap} -1 text)
        string(STRIP "${text}" text)
      endif()
      man_text(name "${name}")
      man_text(text "${text}")
      string(APPEND options ".TP\n.B ${name}\n${text}\n")
    elseif(section MATCHES "^Commands" AND line MATCHES "^  ([^ ].*)$")
      man_text(name "${CMAKE_MATCH_1}")
      string(APPEND commands ".TP\n.B ${name}\n")
    elseif(section MATCHES "^Commands" AND line MATCHES "^      (.*)$")
      man_text(text "${CMAKE_MATCH_1}")
      string(APPEND commands "${text}\n")
    endif()
  endforeach()
  if(options STREQUAL "" OR (page MATCHES "@ZEDA_HELP_COMMANDS@" AND commands STREQUAL ""))
    message(FATAL_ERROR "no options or commands found in the help text of ${HELP_OF}")
  endif()
  string(REPLACE "@ZEDA_HELP_OPTIONS@\n" "${options}" page "${page}")
  string(REPLACE "@ZEDA_HELP_COMMANDS@\n" "${commands}" page "${page}")
endif()
string(REPLACE "@ZEDA_VERSION@" "${VERSION}" page "${page}")

string(REGEX REPLACE "\\.gz$" "" plain "${OUT}")
file(WRITE "${plain}" "${page}")
execute_process(COMMAND "${GZIP}" -9 -n -f "${plain}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GZIP} failed on ${plain}")
endif()
