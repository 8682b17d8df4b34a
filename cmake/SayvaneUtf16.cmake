# Turns the UTF-8 sources of text data into the UTF-16 files the program reads.
#
#   sayvane_utf16_files(<target> SOURCE_DIR <dir> DEST_DIR <dir>)
#
# Every "<name>.utf8.txt" below SOURCE_DIR becomes "<name>.txt" at the same relative
# place below DEST_DIR: UTF-16 little-endian with the byte-order mark FF FE and CR LF
# line ends, the form of Windows INI files that keeps every character. The sources stay
# UTF-8 so that git can diff them. <target> (built by default) depends on every output;
# editing a source regenerates its file.
#
# This file is also the converter: the custom command runs it with cmake -P.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: -DIN=<source> -DOUT=<file> -DICONV=<iconv program>
  file(READ "${IN}" content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  string(ASCII 239 187 191 bom)  # U+FEFF in UTF-8: iconv turns it into FF FE
  set(tmp "${OUT}.utf8.tmp")
  file(WRITE "${tmp}" "${bom}${content}")
  execute_process(COMMAND "${ICONV}" -f UTF-8 -t UTF-16LE "${tmp}"
                  OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(REMOVE "${tmp}")
  if(NOT rc EQUAL 0)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "${IN}: not valid UTF-8 (${err})")
  endif()
  return()
endif()

include_guard(GLOBAL)
find_program(SAYVANE_ICONV iconv REQUIRED)
set(_SAYVANE_UTF16_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(sayvane_utf16_files target)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;DEST_DIR" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${ARG_SOURCE_DIR}" "${ARG_SOURCE_DIR}/*.utf8.txt")
  set(outputs "")
  foreach(rel IN LISTS sources)
    string(REGEX REPLACE "\\.utf8\\.txt$" ".txt" out_rel "${rel}")
    set(out "${ARG_DEST_DIR}/${out_rel}")
    get_filename_component(out_dir "${out}" DIRECTORY)
    add_custom_command(OUTPUT "${out}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
      COMMAND "${CMAKE_COMMAND}" "-DIN=${ARG_SOURCE_DIR}/${rel}" "-DOUT=${out}" "-DICONV=${SAYVANE_ICONV}"
              -P "${_SAYVANE_UTF16_SCRIPT}"
      DEPENDS "${ARG_SOURCE_DIR}/${rel}" "${_SAYVANE_UTF16_SCRIPT}"
      COMMENT "UTF-16 ${out_rel}"
      VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
