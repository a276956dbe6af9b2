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
# GCC's warnings of bounds and overlaps come from its optimiser and see what it inlined, and
# GCC 12 gives false ones inside the standard library's strings (a string joined to a
# literal). What is inlined in a file shifts with the files batched beside it, so as errors
# they would let a file added to a folder break another's compile there: they stay warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND OSTRELLE_WARNINGS -Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=stringop-overread
       -Wno-error=restrict)
endif()

# The trainer menu's title face, DejaVu Sans Condensed Bold from Debian's fonts-dejavu-extra:
# the DLL carries it as resource 101, and the Windows test program too, for its pictures.
set(OSTRELLE_TITLE_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf)
if(NOT EXISTS ${OSTRELLE_TITLE_FONT})
  message(FATAL_ERROR "The trainer's title face is missing: run tools/setup.sh (fonts-dejavu-extra)")
endif()

# The About page's five logos, drawn from their SVG (resources/about) at four times the
# largest size the page shows them, into out_dir; the list of PNG files in out_var and a
# target ostrelle_about_logos that makes them.
function(ostrelle_about_logos out_dir out_var)
  file(MAKE_DIRECTORY ${out_dir})
  set(logos)
  foreach(logo IN ITEMS "ostrelle 88 88" "holtmere 232 80" "kestmoor 96 96" "drmp 108 96" "fenwold 120 108")
    separate_arguments(logo)
    list(GET logo 0 name)
    list(GET logo 1 width)
    list(GET logo 2 height)
    add_custom_command(
      OUTPUT ${out_dir}/${name}.png
      COMMAND rsvg-convert -w ${width} -h ${height} -o ${out_dir}/${name}.png ${CMAKE_SOURCE_DIR}/resources/about/${name}.svg
      DEPENDS ${CMAKE_SOURCE_DIR}/resources/about/${name}.svg
      COMMENT "Drawing the About page's ${name} logo"
      VERBATIM)
    list(APPEND logos ${out_dir}/${name}.png)
  endforeach()
  add_custom_target(ostrelle_about_logos ALL DEPENDS ${logos})
  set(${out_var} ${logos} PARENT_SCOPE)
endfunction()

# One more native build proves the code against bad input (build/native-asan, with clang):
#   OSTRELLE_SANITIZE=ON  the native world under AddressSanitizer and UndefinedBehaviorSanitizer,
#                         its suites run as usual;
#   OSTRELLE_FUZZ=ON      besides, the plug-in's code with clang's coverage for libFuzzer, and
#                         the fuzz targets of fuzz/ over that same library.
# A finding stops the program at once (nothing recovers), so it fails whatever ran it.
# GCC leaves float-to-integer overflow out of "undefined"; clang has it in already. -O1 with
# line tables only: reports name file and line, and the build takes a third of the time -O2
# with full debug information takes.
option(OSTRELLE_SANITIZE "Build the native world under AddressSanitizer and UBSan" OFF)
option(OSTRELLE_FUZZ "Also build the fuzz targets, with clang's libFuzzer (needs OSTRELLE_SANITIZE)" OFF)
if(OSTRELLE_FUZZ AND NOT OSTRELLE_SANITIZE)
  message(FATAL_ERROR "OSTRELLE_FUZZ builds in the sanitizer world: set OSTRELLE_SANITIZE too")
endif()
set(OSTRELLE_SANITIZERS address,undefined,float-cast-overflow)
# The sanitizers' runtime is a shared library of its own (-shared-libsan), found where clang
# keeps it: the plug-in's and the simulated game's libraries then link against it like every
# program, so they too refuse what they leave undefined (ostrelle_refuse_undefined_symbols),
# where a runtime linked into the programs alone would leave every check of theirs undefined.
function(ostrelle_use_sanitizers)
  set(compile ${OSTRELLE_SANITIZERS})
  if(OSTRELLE_FUZZ)
    string(APPEND compile ",fuzzer-no-link")  # libFuzzer's coverage everywhere; its main only in the targets
  endif()
  add_compile_options(-fsanitize=${compile} -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -g1)
  ostrelle_clang_runtime(libclang_rt.asan-x86_64.so runtime)
  cmake_path(GET runtime PARENT_PATH runtime_folder)
  add_link_options(-fsanitize=${OSTRELLE_SANITIZERS} -shared-libsan LINKER:-rpath,${runtime_folder})
endfunction()

# Where clang keeps one of its runtime libraries, into out; stops when it is not there.
function(ostrelle_clang_runtime name out)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "clang's ${name} is missing: run tools/setup.sh (libclang-rt-14-dev)")
  endif()
  set(${out} ${path} PARENT_SCOPE)
endfunction()

# A shared library links only with every symbol it uses found: a source left out of its list
# is a link error naming the symbol, not a failure to load the library when a session starts
# it. The Windows linker refuses an undefined symbol in a DLL of itself.
function(ostrelle_refuse_undefined_symbols)
  if(OSTRELLE_WORLD STREQUAL "native")
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:-Wl,-z,defs>")
  endif()
endfunction()

# A sanitizer's report anywhere in a test's output fails the test: ctest ignores the exit
# status of a test that has a pass pattern, and a forked test body's report lands in the
# output of the test that forked it. Every folder that adds tests calls this once (before or
# after its tests); when the folder has been read, each of its tests gets these patterns
# besides its own. Harmless where nothing is sanitized: no other output says so.
set(OSTRELLE_SANITIZER_REPORTS "ERROR: AddressSanitizer" "ERROR: LeakSanitizer" "runtime error:"
    "SUMMARY: UndefinedBehaviorSanitizer" "ERROR: libFuzzer")
function(ostrelle_fail_on_sanitizer_reports)
  cmake_language(DEFER CALL ostrelle_add_sanitizer_fail_patterns)
endfunction()
function(ostrelle_add_sanitizer_fail_patterns)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY FAIL_REGULAR_EXPRESSION ${OSTRELLE_SANITIZER_REPORTS})
  endforeach()
endfunction()

# The standard library's headers most of the code includes, read once for a target instead
# of once a file: about half of a product file's compile. The DLL's own build (win32) reads
# them as each file includes them, so a file that leaves one out still fails there.
function(ostrelle_precompile_standard_headers target)
  foreach(header algorithm array atomic cmath cstdint cstdio cstring functional map memory mutex string string_view vector)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<${header}>>")
  endforeach()
endfunction()

# Compiling files in batches, one compiler run a batch, reads the headers they share once a
# batch instead of once a file: most of a file's compile is those headers, and the product is
# compiled in every world. A batch holds files of one folder only: a folder's batched files,
# sorted by name, in as few batches of at most 16 as hold them, alike in size (a folder of
# one compiles it alone). So only a folder's own list decides its batches, a file added,
# removed or renamed changes those of its folder alone, and the product's files are batched
# alike in every target that compiles them (the native library, the DLL, the Windows test
# program): what the tests run is what ships. A file's file-local names are its folder's:
# two files of a batch defining one name are the compiler's error, naming both; what no
# compiler tells (two files' functions of one name made one overload set, one file's
# file-local name in its namespace hiding another's of the global scope) is the folder's to
# keep clear. Only the files given are batched; the rest of the target (Windows glue, which
# brings <windows.h> and its macros, the decoders that define their library's implementation)
# compiles alone. The lines no compiler would question stay refused by a check that reads
# them (tools/check-batch-lines.sh), below.
# OSTRELLE_BATCHES=OFF compiles every file by itself: a build that shows a file leaning on one
# before it in its batch (an include it leaves out), and what the batches save.
option(OSTRELLE_BATCHES "Compile the big targets' files in batches, each of one folder's files" ON)
set(OSTRELLE_BATCH_FILES 16)
function(ostrelle_batch_sources target)
  if(NOT OSTRELLE_BATCHES)
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(target_dir ${binary_dir}/CMakeFiles/${target}.dir)
  set(files)
  set(folders)
  foreach(file IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${source_dir} NORMALIZE)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${file} NORMALIZE inside)
    if(NOT inside)
      message(FATAL_ERROR "${target}: ${file} is batched, but batches hold the checkout's files only")
    endif()
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
    cmake_path(GET file PARENT_PATH folder)
    list(APPEND files ${file})
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(REMOVE_DUPLICATES folders)
  # The batch's name is its folder's, "/" as ".", and "-N" for the Nth batch of a folder cut
  # in several. A source's group is a property of its directory, shared by every target there:
  # one target's batch may not take another's file.
  set(batches "")
  foreach(folder IN LISTS folders)
    set(own)
    foreach(file IN LISTS files)
      cmake_path(GET file PARENT_PATH parent)
      if(parent STREQUAL folder)
        list(APPEND own ${file})
      endif()
    endforeach()
    list(SORT own)
    list(LENGTH own count)
    math(EXPR cuts "(${count} + ${OSTRELLE_BATCH_FILES} - 1) / ${OSTRELLE_BATCH_FILES}")
    string(REPLACE "/" "." name "${folder}")
    set(index 0)
    foreach(file IN LISTS own)
      set(group -)
      if(count GREATER 1)
        math(EXPR cut "${index} * ${cuts} / ${count} + 1")
        set(group ${name})
        if(cuts GREATER 1)
          set(group ${name}-${cut})
        endif()
        get_source_file_property(taken ${CMAKE_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target} UNITY_GROUP)
        if(taken AND NOT taken STREQUAL group)
          message(FATAL_ERROR "${target}: ${file} is in the batch ${taken} of another target of its directory, "
                              "not in ${group}")
        endif()
        set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
      endif()
      string(APPEND batches "${group} ${file}\n")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set_property(GLOBAL APPEND PROPERTY OSTRELLE_BATCHED_TARGETS ${target})
  # The target's batches, a line a file (tools/check-batch-folders.sh reads them beside what
  # CMake wrote); rewritten only when they change.
  file(GENERATE OUTPUT ${target_dir}/batches.txt CONTENT "${batches}")
  # Before any file of the target compiles, the lines of its batched files and the project
  # headers they include: no using-directive, no macro left defined but OSTRELLE_... A stamp
  # marks that they passed (a failed check leaves none, so it runs again at the next build);
  # the depfile names every file read, so a change to any runs it again. CMake's makefiles keep
  # every file a depfile ever named, and a file since deleted would run the check at every
  # build: the record they keep of the depfile goes once the check has run, so the next build
  # reads the new one whole.
  list(TRANSFORM files PREPEND ${CMAKE_SOURCE_DIR}/)
  add_custom_command(
    OUTPUT ${target_dir}/batch-lines.stamp
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-batch-lines.sh ${CMAKE_SOURCE_DIR} ${target_dir}/batches.txt ${target}
            ${target_dir}/batch-lines.stamp ${target_dir}/batch-lines.d
    COMMAND ${CMAKE_COMMAND} -E rm -f ${binary_dir}/CMakeFiles/${target}_batch_lines.dir/compiler_depend.internal
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/check-batch-lines.sh ${target_dir}/batches.txt ${files}
    DEPFILE ${target_dir}/batch-lines.d
    COMMENT "Checking the lines of ${target}'s batched files"
    VERBATIM)
  add_custom_target(${target}_batch_lines DEPENDS ${target_dir}/batch-lines.stamp)
  add_dependencies(${target} ${target}_batch_lines)
endfunction()

# ctest's batch_folders: every batch CMake wrote for each target batched above holds the files
# of one folder, those its list names. Called once, when every target has been made.
function(ostrelle_check_batch_folders)
  get_property(targets GLOBAL PROPERTY OSTRELLE_BATCHED_TARGETS)
  if(NOT targets)
    return()
  endif()
  set(folders)
  foreach(target IN LISTS targets)
    list(APPEND folders "${target}=$<TARGET_PROPERTY:${target},BINARY_DIR>/CMakeFiles/${target}.dir")
  endforeach()
  add_test(NAME batch_folders COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-batch-folders.sh ${CMAKE_SOURCE_DIR} ${folders})
  set_tests_properties(batch_folders PROPERTIES PASS_REGULAR_EXPRESSION "batch folders: [0-9]+ targets, every batch of one folder")
endfunction()
