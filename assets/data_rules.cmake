# The build steps that write the game folder: one per generator of the data builder, each naming
# the files it writes, so that a build writes again whatever file is missing (and only the
# generator that writes it runs). data/score.dat has a step of its own that writes it only when
# there is none: it is the player's once written, so neither a new builder nor new sources rewrite it.
#
# vumi_game_data(TARGET <name> BUILDER <executable target> LIST <file list> SOURCES <assets dir>
#                GAME <game folder> [CONTACT <folder for the contact sheets>] [DEPENDS <sources>...])
function(vumi_game_data)
  cmake_parse_arguments(ARG "" "TARGET;BUILDER;LIST;SOURCES;GAME;CONTACT" "DEPENDS" ${ARGN})
  set(contact)
  if(ARG_CONTACT)
    set(contact --contact-sheets ${ARG_CONTACT})
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_LIST})
  file(STRINGS ${ARG_LIST} lines REGEX "^[^#]")
  set(generators)
  foreach(line ${lines})
    if(NOT line MATCHES "^([0-9a-z-]+) ([^ ]+)$")
      message(FATAL_ERROR "${ARG_LIST}: not a line of a generator and a file: ${line}")
    endif()
    list(APPEND generators ${CMAKE_MATCH_1})
    list(APPEND files_${CMAKE_MATCH_1} ${ARG_GAME}/${CMAKE_MATCH_2})
  endforeach()
  list(REMOVE_DUPLICATES generators)
  set(outputs)
  foreach(generator ${generators})
    add_custom_command(
      OUTPUT ${files_${generator}}
      COMMAND ${ARG_BUILDER} ${contact} ${ARG_SOURCES} ${ARG_GAME} ${generator}
      DEPENDS ${ARG_BUILDER} ${ARG_DEPENDS} ${ARG_LIST}
      COMMENT "Building the game data: ${generator}"
      VERBATIM)
    list(APPEND outputs ${files_${generator}})
  endforeach()
  # data/score.dat is looked at on every build, which takes a moment: the step writes the default
  # ranking only where there is none and names on standard error whatever stands there that the
  # game cannot read, leaving it. Were the file the step's output, a folder at its name would pass
  # for the file and nothing would say so. The builder is named as the command only (not a
  # dependency), so that a new builder or new sources never write the ranking again.
  add_custom_target(${ARG_TARGET}-score
    COMMAND ${ARG_BUILDER} ${ARG_SOURCES} ${ARG_GAME} 60-score
    COMMENT "Looking at the ranking"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})
  add_dependencies(${ARG_TARGET} ${ARG_TARGET}-score)
endfunction()
