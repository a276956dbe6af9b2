# Each subsystem folder lists its sources by world; the top level builds the targets.
#   PORTABLE: decides things; built into the DLL and natively.
#   WIN32:    Windows glue; built into the DLL and the Windows test program.
#   DLL:      only in the DLL (its entry).
#   NATIVE:   only in the native build of the plug-in (its entry for the runner).
function(ostrelle_sources)
  cmake_parse_arguments(ARG "" "" "PORTABLE;WIN32;DLL;NATIVE" ${ARGN})
  foreach(kind PORTABLE WIN32 DLL NATIVE)
    foreach(file IN LISTS ARG_${kind})
      set_property(GLOBAL APPEND PROPERTY OSTRELLE_${kind}_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  endforeach()
endfunction()

function(ostrelle_get_sources kind out)
  get_property(files GLOBAL PROPERTY OSTRELLE_${kind}_SOURCES)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

set(OSTRELLE_WARNINGS -Wall -Wextra -Werror)

# The trainer menu's title face, DejaVu Sans Condensed Bold from Debian's fonts-dejavu-extra:
# the DLL carries it as resource 101, and the Windows test program too, for its pictures.
set(OSTRELLE_TITLE_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf)
if(NOT EXISTS ${OSTRELLE_TITLE_FONT})
  message(FATAL_ERROR "The trainer's title face is missing: run tools/setup.sh (fonts-dejavu-extra)")
endif()
