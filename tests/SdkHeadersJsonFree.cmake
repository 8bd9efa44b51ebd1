# Checks that no header the SDK's headers can reach (the SDK's own and the platform's) includes the JSON library:
# the SDK's JSON value is its own (sdk/data/VLJson.h), and only its reader and writer include the library.
# Run as cmake -DROOT=<checkout> -P this file.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

file(GLOB_RECURSE headers "${ROOT}/sdk/*.h" "${ROOT}/platform/*.h")
set(faults "")
foreach(header IN LISTS headers)
  file(STRINGS "${header}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]nlohmann/json\\.hpp[>\"]")
  if(lines)
    file(RELATIVE_PATH where "${ROOT}" "${header}")
    string(APPEND faults "  ${where}\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "Headers that include the JSON library (use sdk/data/VLJson.h):\n${faults}")
endif()
message(STATUS "no SDK or platform header includes the JSON library")
