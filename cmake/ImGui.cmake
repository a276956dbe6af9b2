# Dear ImGui 1.86, the trainer's menu. tools/setup.sh fetches Debian's source package into
# .cache/imgui. Built static in every world: the core everywhere, and in the Windows worlds
# its Win32 platform and Direct3D 9 renderer back-ends, which the menu drives there. The
# native world drives the core alone (sim/SimMenuBackend.cpp) and compiles in the library's
# test-engine hooks, through which the tests find the menu's items by label.
#
# What the plug-in leaves out: the demo and metrics windows, every file function (no
# imgui.ini is read or written; fonts come from memory) and the IME calls (imm32 is not
# imported).
set(OSTRELLE_IMGUI_DIR ${CMAKE_SOURCE_DIR}/.cache/imgui/imgui-1.86+ds)
if(NOT EXISTS ${OSTRELLE_IMGUI_DIR}/imgui.cpp OR NOT EXISTS ${OSTRELLE_IMGUI_DIR}/backends/imgui_impl_dx9.cpp)
  message(FATAL_ERROR "Dear ImGui's source is missing from ${OSTRELLE_IMGUI_DIR}: run tools/setup.sh")
endif()

set(imgui_sources ${OSTRELLE_IMGUI_DIR}/imgui.cpp ${OSTRELLE_IMGUI_DIR}/imgui_draw.cpp
    ${OSTRELLE_IMGUI_DIR}/imgui_tables.cpp ${OSTRELLE_IMGUI_DIR}/imgui_widgets.cpp)
if(NOT OSTRELLE_WORLD STREQUAL "native")
  list(APPEND imgui_sources ${OSTRELLE_IMGUI_DIR}/backends/imgui_impl_win32.cpp
       ${OSTRELLE_IMGUI_DIR}/backends/imgui_impl_dx9.cpp)
endif()
# The headers and the switches, which must be the same wherever imgui.h is included: the
# library is linked into one binary only (the DLL, or natively the plug-in's library, which
# the tests reach it through), never twice.
add_library(ostrelle_imgui_headers INTERFACE)
target_include_directories(ostrelle_imgui_headers SYSTEM INTERFACE ${OSTRELLE_IMGUI_DIR}
                           ${OSTRELLE_IMGUI_DIR}/backends)
target_compile_definitions(ostrelle_imgui_headers INTERFACE IMGUI_DISABLE_OBSOLETE_FUNCTIONS
                           IMGUI_DISABLE_DEMO_WINDOWS IMGUI_DISABLE_METRICS_WINDOW IMGUI_DISABLE_FILE_FUNCTIONS
                           IMGUI_DISABLE_WIN32_DEFAULT_IME_FUNCTIONS)
add_library(ostrelle_imgui STATIC ${imgui_sources})
target_link_libraries(ostrelle_imgui PUBLIC ostrelle_imgui_headers)
# The library predates C++20, which frowns on mixing its public and private flag enums.
target_compile_options(ostrelle_imgui PRIVATE -Wno-deprecated-enum-enum-conversion)
if(OSTRELLE_WORLD STREQUAL "native")
  # The hooks are defined beside the menu's simulated back-end (sim/SimMenuItems.cpp).
  target_compile_definitions(ostrelle_imgui_headers INTERFACE IMGUI_ENABLE_TEST_ENGINE)
  set_target_properties(ostrelle_imgui PROPERTIES POSITION_INDEPENDENT_CODE ON)
else()
  target_compile_options(ostrelle_imgui PRIVATE -ffunction-sections -fdata-sections)
endif()
