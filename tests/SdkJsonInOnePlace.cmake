# Checks that the SDK reads JSON text in one source and writes it in one other (sdk/data/VLJsonParse.cpp and
# sdk/data/VLJsonWrite.cpp): no other SDK source or header includes the JSON library, so only those two compile
# its templates. Run as cmake -DROOT=<checkout> -P this file.
# With -DPLANT=<scratch folder> it checks itself instead: a copy of the checkout's SDK passes, and fails with
# exactly the files where an include of the library was planted.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(allowed sdk/data/VLJsonParse.cpp sdk/data/VLJsonWrite.cpp)

# The SDK's files under root (relative paths, sorted) that include a header of the JSON library.
function(json_includers root out)
  file(GLOB_RECURSE files RELATIVE "${root}" "${root}/sdk/*.cpp" "${root}/sdk/*.h")
  list(SORT files)
  set(found "")
  foreach(file IN LISTS files)
    file(STRINGS "${root}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]nlohmann/")
    if(lines AND NOT file IN_LIST allowed)
      list(APPEND found "${file}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

if(NOT PLANT)
  json_includers("${ROOT}" found)
  if(found)
    list(JOIN found "\n  " lines)
    message(FATAL_ERROR "SDK files that include the JSON library (walk VLJson from sdk/data/VLJson.h; only "
                        "VLJsonParse.cpp and VLJsonWrite.cpp include the library):\n  ${lines}")
  endif()
  message(STATUS "only the SDK's JSON reader and writer include the JSON library")
  return()
endif()

file(REMOVE_RECURSE "${PLANT}")
file(COPY "${ROOT}/sdk" DESTINATION "${PLANT}")
json_includers("${PLANT}" found)
if(found)
  message(FATAL_ERROR "the check finds includes in an unchanged copy: ${found}")
endif()
set(planted sdk/data/VLValueJson.cpp sdk/protocol/VLUIDescription.h sdk/views/VLSkinnedView.cpp)
set(forms "#include <nlohmann/json.hpp>" "  #  include \"nlohmann/json_fwd.hpp\"" "#include <nlohmann/json.hpp> // planted")
foreach(file form IN ZIP_LISTS planted forms)
  file(READ "${PLANT}/${file}" text)
  file(WRITE "${PLANT}/${file}" "${form}\n${text}")
endforeach()
json_includers("${PLANT}" found)
if(NOT found STREQUAL planted)
  message(FATAL_ERROR "the check finds \"${found}\" where \"${planted}\" were planted")
endif()
file(REMOVE_RECURSE "${PLANT}")
message(STATUS "the check finds every planted include of the JSON library and nothing else")
