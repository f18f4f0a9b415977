# g_stageDigests: the MD5 of each stage file that the data builder ships (assets/stages/StageN.ves,
# which it copies unchanged). Included by game/CMakeLists.txt after the game library is defined;
# run again in script mode (-P) to write the table.
if(CMAKE_SCRIPT_MODE_FILE)
  set(lines "// Generated from the shipped stage files; do not edit.\n")
  string(APPEND lines "const char* const g_stageDigests[7] = {\n")
  foreach(i RANGE 6)
    set(digest "")
    if(EXISTS "${STAGE_DIR}/Stage${i}.ves")
      file(MD5 "${STAGE_DIR}/Stage${i}.ves" digest)
    endif()
    string(APPEND lines "    \"${digest}\",\n")
  endforeach()
  string(APPEND lines "};\n")
  file(WRITE "${OUT}.new" "${lines}")
  file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.new")
  return()
endif()

if(TARGET game)
  set(VUMI_STAGE_DIR ${CMAKE_SOURCE_DIR}/assets/stages)
  file(GLOB VUMI_STAGE_FILES CONFIGURE_DEPENDS ${VUMI_STAGE_DIR}/Stage*.ves)
  set(VUMI_DIGESTS_INC ${CMAKE_CURRENT_BINARY_DIR}/generated/stage_digests.inc)
  add_custom_command(
    OUTPUT ${VUMI_DIGESTS_INC}
    COMMAND ${CMAKE_COMMAND} -DSTAGE_DIR=${VUMI_STAGE_DIR} -DOUT=${VUMI_DIGESTS_INC}
            -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${VUMI_STAGE_FILES} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Stage file digests"
    VERBATIM)
  target_sources(game PRIVATE ${VUMI_DIGESTS_INC})
  target_include_directories(game PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/services/stage_digests.cpp PROPERTIES OBJECT_DEPENDS
                              ${VUMI_DIGESTS_INC})
endif()
