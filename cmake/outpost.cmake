# Helpers of the build, shared by the native and the web build.

# One warning list for every build.
set(OUTPOST_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)

# Gives `target` the source folders `folders` (such as "game" or "apps/common") and nothing more:
# a folder of links to them, so that an include across the layering does not compile. A target
# sees its own folder and, through what it links, the folders of its dependencies.
function(outpost_include_folders target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# The options a script asks for on its first line, "# args: ...", as a list in `out`.
function(outpost_script_args script out)
  file(STRINGS ${script} first_line LIMIT_COUNT 1)
  set(args "")
  if(first_line MATCHES "^# args: (.*)$")
    separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_1}")
  endif()
  set(${out} ${args} PARENT_SCOPE)
endfunction()
