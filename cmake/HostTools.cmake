# Build-machine programs (tools/) in a world that may be cross-compiled.
#   ostrelle_host_tool(<name> <path var> <depends var>): where the program is, and what a
#   custom command that runs it must depend on.
# Natively the tools are ordinary targets of this tree. The Windows worlds build tools/ as a
# project of its own with the build machine's compiler, inside their own build folder, so no
# build folder has to be built before another.
if(OSTRELLE_WORLD STREQUAL "native")
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools ${CMAKE_BINARY_DIR}/tools)
  function(ostrelle_host_tool name path_var depends_var)
    set(${path_var} $<TARGET_FILE:${name}> PARENT_SCOPE)
    set(${depends_var} ${name} PARENT_SCOPE)
  endfunction()
else()
  include(ExternalProject)
  # The Windows worlds build the same programs with the same compiler: tools/builds.sh hands
  # both one folder beside them, so the programs are compiled once. Each world's build takes
  # the folder's lock while it configures or builds it there.
  set(OSTRELLE_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools CACHE PATH "Where the build machine's programs are built")
  set(OSTRELLE_HOST_TOOLS ostrelle-pack ostrelle-tones ostrelle-signal ostrelle-txd ostrelle-tiles
      ostrelle-trainer-icons ostrelle-model ostrelle-embed ostrelle-web)  # every program tools/ makes
  list(TRANSFORM OSTRELLE_HOST_TOOLS PREPEND ${OSTRELLE_HOST_TOOLS_DIR}/ OUTPUT_VARIABLE host_tool_files)
  ExternalProject_Add(ostrelle_host_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools
    BINARY_DIR ${OSTRELLE_HOST_TOOLS_DIR}
    CONFIGURE_COMMAND flock ${OSTRELLE_HOST_TOOLS_DIR}.lock ${CMAKE_COMMAND} -G ${CMAKE_GENERATOR} -S <SOURCE_DIR>
                      -B <BINARY_DIR> -DCMAKE_BUILD_TYPE=Release
    BUILD_COMMAND flock ${OSTRELLE_HOST_TOOLS_DIR}.lock $(MAKE) -C <BINARY_DIR>
    INSTALL_COMMAND ""
    EXCLUDE_FROM_ALL ON
    # Its own build decides whether anything changed; a tool that did not change keeps its
    # time stamp, so what it makes is not made again.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${host_tool_files})
  function(ostrelle_host_tool name path_var depends_var)
    set(${path_var} ${OSTRELLE_HOST_TOOLS_DIR}/${name} PARENT_SCOPE)
    set(${depends_var} ostrelle_host_tools ${OSTRELLE_HOST_TOOLS_DIR}/${name} PARENT_SCOPE)
  endfunction()
endif()
