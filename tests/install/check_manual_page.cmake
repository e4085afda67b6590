# SPDX-License-Identifier: GPL-3.0-or-later
# A manual page against its program: every option that `PROGRAM --help` lists
# is documented, and groff formats the page without a warning.
# Run as: cmake -DPROGRAM=... -DPAGE=... -DGROFF=... -P check_manual_page.cmake
execute_process(COMMAND ${PROGRAM} --help
                OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()
file(READ ${PAGE} page)

# Option lines of Qt's help start with two spaces: "  -v, --version", "  --csv <PATH>".
string(REGEX MATCHALL "\n  (-[a-zA-Z], )?--[a-z-]+" option_lines "${help}")
if(NOT option_lines)
  message(FATAL_ERROR "no options found in the help of ${PROGRAM}:\n${help}")
endif()
set(missing)
foreach(line IN LISTS option_lines)
  string(REGEX MATCHALL "-[a-zA-Z]( |,|$)|--[a-z-]+" options "${line}")
  foreach(option IN LISTS options)
    string(REGEX REPLACE "[ ,]$" "" option "${option}")
    # troff writes a hyphen of an option as \- ; a plain - is accepted too.
    string(REPLACE "-" "\\\\?-" pattern "${option}")
    if(NOT page MATCHES "(^|[^a-z\\-])${pattern}([^a-z\\-]|$)")
      list(APPEND missing ${option})
    endif()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "${PAGE} does not document: ${missing}")
endif()

if(NOT GROFF)
  message(FATAL_ERROR "groff is not installed: scripts/install-deps installs it")
endif()
execute_process(COMMAND ${GROFF} -man -ww -z -Tutf8 ${PAGE}
                ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE}: ${status}\n${warnings}")
endif()
