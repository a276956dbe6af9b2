# Zydis 4.0's decoder, for the hooks that move the instructions they overwrite (and for the
# simulated game, which checks what they moved). tools/setup.sh fetches Debian's source
# package into .cache/zydis; Zycore's headers come from libzycore-dev. Built static in every
# world, without the formatter and encoder, which nothing here uses.
set(OSTRELLE_ZYDIS_DIR ${CMAKE_SOURCE_DIR}/.cache/zydis/zydis-4.0.0)
if(NOT EXISTS ${OSTRELLE_ZYDIS_DIR}/src/Decoder.c)
  message(FATAL_ERROR "Zydis's source is missing from ${OSTRELLE_ZYDIS_DIR}: run tools/setup.sh")
endif()
if(NOT EXISTS /usr/include/Zycore/Zycore.h)
  message(FATAL_ERROR "Zycore's headers are missing: run tools/setup.sh (libzycore-dev)")
endif()
# A folder of Zycore's headers alone: the Windows compilers must not see the rest of
# /usr/include.
file(COPY /usr/include/Zycore DESTINATION ${CMAKE_BINARY_DIR}/zycore-include)

add_library(ostrelle_zydis STATIC
  ${OSTRELLE_ZYDIS_DIR}/src/Decoder.c ${OSTRELLE_ZYDIS_DIR}/src/DecoderData.c ${OSTRELLE_ZYDIS_DIR}/src/MetaInfo.c
  ${OSTRELLE_ZYDIS_DIR}/src/Mnemonic.c ${OSTRELLE_ZYDIS_DIR}/src/Register.c ${OSTRELLE_ZYDIS_DIR}/src/Segment.c
  ${OSTRELLE_ZYDIS_DIR}/src/SharedData.c ${OSTRELLE_ZYDIS_DIR}/src/Utils.c ${OSTRELLE_ZYDIS_DIR}/src/Zydis.c)
target_include_directories(ostrelle_zydis SYSTEM PUBLIC ${OSTRELLE_ZYDIS_DIR}/include
                           ${CMAKE_BINARY_DIR}/zycore-include)
target_include_directories(ostrelle_zydis PRIVATE ${OSTRELLE_ZYDIS_DIR}/src)
# Static on both sides: the export macros stay empty.
target_compile_definitions(ostrelle_zydis PUBLIC ZYDIS_STATIC_BUILD ZYCORE_STATIC_BUILD ZYDIS_DISABLE_ENCODER
                           ZYDIS_DISABLE_FORMATTER)
# Linked into the native shared libraries too.
set_target_properties(ostrelle_zydis PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(NOT OSTRELLE_WORLD STREQUAL "native")
  target_compile_options(ostrelle_zydis PRIVATE -ffunction-sections -fdata-sections)
endif()
