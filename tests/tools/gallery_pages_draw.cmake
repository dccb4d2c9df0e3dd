# Every drawing tool on each of the three chart kinds and the astronomical
# table, in each skin.
foreach(skin dark light)
  file(GLOB tools ${SUBSYSTEM_DIR}/${skin}/tool-*-kline.png ${SUBSYSTEM_DIR}/${skin}/tool-*-fenshi.png
       ${SUBSYSTEM_DIR}/${skin}/tool-*-tick.png)
  list(LENGTH tools count)
  if(NOT count EQUAL 78)
    message(FATAL_ERROR "${skin}: ${count} tool pictures, not 78 (26 tools on three kinds)")
  endif()
  if(NOT EXISTS ${SUBSYSTEM_DIR}/${skin}/astro.png)
    message(FATAL_ERROR "missing ${SUBSYSTEM_DIR}/${skin}/astro.png")
  endif()
endforeach()
