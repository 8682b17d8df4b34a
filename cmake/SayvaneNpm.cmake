# Installs a test's pinned npm package into the build tree at configure time.
#
#   sayvane_npm_install(<dir>
#                       MANIFEST_DIR <folder>   # holds package.json and package-lock.json,
#                                               # relative to the calling CMakeLists.txt
#                       PACKAGE <name>          # the dependency whose version is pinned
#                       LABEL <text>            # how the messages name it
#                       [IGNORE_SCRIPTS]        # npm ci --ignore-scripts
#                       WHY <text>)             # what fails without it, for the warning
#
# The manifest and lock file are copied into <dir> and `npm ci` runs there only when
# the installed version of <name> differs from the pinned one, so a configure with the
# package in place costs nothing. Without npm nothing is installed; a failed install is
# a warning naming the test that needs it, never a configure error.

find_program(SAYVANE_NPM npm)

function(sayvane_npm_install dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "IGNORE_SCRIPTS" "MANIFEST_DIR;PACKAGE;LABEL;WHY" "")
  configure_file("${arg_MANIFEST_DIR}/package.json" "${dir}/package.json" COPYONLY)
  configure_file("${arg_MANIFEST_DIR}/package-lock.json" "${dir}/package-lock.json" COPYONLY)
  file(READ "${arg_MANIFEST_DIR}/package.json" manifest)
  string(JSON pinned GET "${manifest}" dependencies "${arg_PACKAGE}")
  set(installed "")
  set(installed_json "${dir}/node_modules/${arg_PACKAGE}/package.json")
  if(EXISTS "${installed_json}")
    file(READ "${installed_json}" installed_manifest)
    string(JSON installed ERROR_VARIABLE json_error GET "${installed_manifest}" version)
  endif()
  if(NOT SAYVANE_NPM OR installed STREQUAL pinned)
    return()
  endif()
  set(scripts "")
  if(arg_IGNORE_SCRIPTS)
    set(scripts --ignore-scripts)
  endif()
  message(STATUS "Installing ${arg_LABEL} ${pinned} into ${dir}")
  execute_process(COMMAND "${SAYVANE_NPM}" ci ${scripts} --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY "${dir}" RESULT_VARIABLE rc ERROR_VARIABLE err
    OUTPUT_QUIET TIMEOUT 600)
  if(NOT rc EQUAL 0)
    message(WARNING "${arg_LABEL} could not be installed (npm ci in ${dir}): ${err}"
      "${arg_WHY}")
  endif()
endfunction()
