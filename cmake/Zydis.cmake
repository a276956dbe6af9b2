# Zydis 4.0's decoder, for the hooks that move the instructions they overwrite (and for the
# simulated game, which checks what they moved). tools/setup.sh fetches Debian's source
# package into .cache/zydis; Zycore's headers come from libzycore-dev. Built without the
# formatter and encoder, which nothing here uses.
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

# Natively the simulated game, the plug-in's library and the tests all decode: one shared
# copy, or each would carry the decoder's tables of its own (AddressSanitizer reports the
# duplicate globals as an ODR violation).
if(OSTRELLE_WORLD STREQUAL "native")
  set(zydis_kind SHARED)
else()
  set(zydis_kind STATIC)
endif()
add_library(ostrelle_zydis ${zydis_kind}
  ${OSTRELLE_ZYDIS_DIR}/src/Decoder.c ${OSTRELLE_ZYDIS_DIR}/src/DecoderData.c ${OSTRELLE_ZYDIS_DIR}/src/MetaInfo.c
  ${OSTRELLE_ZYDIS_DIR}/src/Mnemonic.c ${OSTRELLE_ZYDIS_DIR}/src/Register.c ${OSTRELLE_ZYDIS_DIR}/src/Segment.c
  ${OSTRELLE_ZYDIS_DIR}/src/SharedData.c ${OSTRELLE_ZYDIS_DIR}/src/Utils.c ${OSTRELLE_ZYDIS_DIR}/src/Zydis.c)
target_include_directories(ostrelle_zydis SYSTEM PUBLIC ${OSTRELLE_ZYDIS_DIR}/include
                           ${CMAKE_BINARY_DIR}/zycore-include)
target_include_directories(ostrelle_zydis PRIVATE ${OSTRELLE_ZYDIS_DIR}/src)
# Built as one module with its users on Windows; natively every symbol is visible anyway:
# the export macros stay empty.
target_compile_definitions(ostrelle_zydis PUBLIC ZYDIS_STATIC_BUILD ZYCORE_STATIC_BUILD ZYDIS_DISABLE_ENCODER
                           ZYDIS_DISABLE_FORMATTER)
set_target_properties(ostrelle_zydis PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(NOT OSTRELLE_WORLD STREQUAL "native")
  target_compile_options(ostrelle_zydis PRIVATE -ffunction-sections -fdata-sections)
endif()
