# The DOS toolchain: the host's g++ in 16-bit mode, outside the host
# build's flags, with binutils' ld and objcopy making flat images. Included
# by dos/CMakeLists.txt, which declares what is built with it.
#
#   dos_toolchain_probe(VARIABLE)
#     VARIABLE is set true when the compiler builds 16-bit code here (the
#     reason otherwise goes to the configure log)
#   dos_program(NAME OUTPUT file SCRIPT ldscript [INCLUDES dirs...]
#               [DEFINES names...] SOURCES files...)
#     compiles SOURCES with the DOS flags and links them by the link map
#     SCRIPT into the flat image OUTPUT (its size printed at each link)
#   dos_prepared_patterns(OUTPUT file DICTIONARY file [CODE_PAGE n])
#     prepares a Debian pattern file for the DOS module with the host tool
#     silbora_prepare_patterns
#   dos_user_folder(FOLDER dir ZIP file PACKAGE dir SHIPPED files...
#                   TEXTS files... COPIES files...)
#     the folder a DOS user gets, zipped too: SHIPPED from the package
#     folder, TEXTS (from dos/dist/) with DOS line ends, COPIES as they are
#
# To add a DOS program: a dos_program() in dos/CMakeLists.txt (or, for one
# only the tests use, in tests/dos/programs/sources.cmake), its output in a
# target's DEPENDS.

set(dos_cxx ${CMAKE_CXX_COMPILER})

function(dos_toolchain_probe variable)
  set(${variable} FALSE PARENT_SCOPE)
  execute_process(COMMAND ${dos_cxx} -print-file-name=include OUTPUT_VARIABLE gcc_include
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  find_program(DOS_LD NAMES ld.bfd ld)
  find_program(DOS_OBJCOPY NAMES objcopy)
  find_program(DOS_SIZE NAMES size)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/probe.cpp)
  file(WRITE ${probe} "#include <stdint.h>\nint probe(uint16_t a) { return a; }\n")
  if(NOT failed AND DOS_LD AND DOS_OBJCOPY)
    execute_process(COMMAND ${dos_cxx} -m16 -ffreestanding -nostdinc -isystem ${gcc_include}
                            -c ${probe} -o ${probe}.o
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(failed OR NOT DOS_LD OR NOT DOS_OBJCOPY OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(STATUS "DOS package: ${dos_cxx} cannot build 16-bit code here; skipped")
    return()
  endif()
  set(DOS_GCC_INCLUDE ${gcc_include} PARENT_SCOPE)
  set(${variable} TRUE PARENT_SCOPE)
endfunction()

# the flags of every DOS object: 16-bit code for a 386, small, freestanding
# (the headers of dos/include and the compiler's own), nothing that needs a
# run-time the images do not have
function(dos_flags variable)
  set(flags -m16 -march=i386 -Os -std=c++20 -ffreestanding -nostdinc
      -isystem ${PROJECT_SOURCE_DIR}/dos/include -isystem ${DOS_GCC_INCLUDE}
      -fno-exceptions -fno-rtti -fno-pie -fno-pic -fno-asynchronous-unwind-tables -fno-unwind-tables
      -fno-threadsafe-statics -fno-stack-protector -fno-tree-loop-distribute-patterns -fno-use-cxa-atexit
      -ffunction-sections -fdata-sections -mpreferred-stack-boundary=2
      -Wall -Wextra -Wpedantic)
  if(SILBORA_WERROR)
    list(APPEND flags -Werror)
  endif()
  set(${variable} ${flags} PARENT_SCOPE)
endfunction()

function(dos_program name)
  cmake_parse_arguments(P "" "OUTPUT;SCRIPT" "INCLUDES;SOURCES;DEFINES" ${ARGN})
  dos_flags(flags)
  set(objects)
  set(include_flags)
  get_filename_component(output_dir ${P_OUTPUT} DIRECTORY)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/obj/${name} ${output_dir})
  foreach(dir IN LISTS P_INCLUDES)
    list(APPEND include_flags -I${dir})
  endforeach()
  foreach(define IN LISTS P_DEFINES)
    list(APPEND include_flags -D${define})
  endforeach()
  foreach(source IN LISTS P_SOURCES)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(REGEX REPLACE "[/.]" "_" stem ${relative})
    set(object ${CMAKE_CURRENT_BINARY_DIR}/obj/${name}/${stem}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${dos_cxx} ${flags} ${include_flags} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "DOS: compiling ${relative}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  if(DOS_SIZE)
    set(report_sizes ${DOS_SIZE} ${elf})
  else()
    set(report_sizes ${CMAKE_COMMAND} -E true)
  endif()
  add_custom_command(
    OUTPUT ${P_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${DOS_LD} -m elf_i386 -nostdlib --gc-sections --no-warn-rwx-segments -T ${P_SCRIPT} -Map ${elf}.map -o ${elf} ${objects}
    COMMAND ${DOS_OBJCOPY} -O binary ${elf} ${P_OUTPUT}
    COMMAND ${report_sizes}
    DEPENDS ${objects} ${P_SCRIPT}
    COMMENT "DOS: linking ${P_OUTPUT}"
    VERBATIM)
endfunction()

function(dos_prepared_patterns)
  cmake_parse_arguments(P "" "OUTPUT;DICTIONARY;CODE_PAGE" "" ${ARGN})
  set(code_page)
  set(what "the patterns")
  if(P_CODE_PAGE)
    set(code_page --code-page ${P_CODE_PAGE})
    get_filename_component(stem ${P_DICTIONARY} NAME_WE)
    string(REGEX REPLACE "^hyph_" "" stem ${stem})
    set(what "the ${stem} patterns")
  endif()
  get_filename_component(output_dir ${P_OUTPUT} DIRECTORY)
  add_custom_command(
    OUTPUT ${P_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND silbora_prepare_patterns ${code_page} ${P_DICTIONARY} ${P_OUTPUT}
    DEPENDS silbora_prepare_patterns ${P_DICTIONARY}
    COMMENT "DOS: preparing ${what}"
    VERBATIM)
endfunction()

function(dos_user_folder)
  cmake_parse_arguments(P "" "FOLDER;ZIP;PACKAGE" "SHIPPED;TEXTS;COPIES" ${ARGN})
  set(steps)
  set(inputs)
  set(folders ${P_FOLDER})
  foreach(file IN LISTS P_SHIPPED)
    get_filename_component(folder ${P_FOLDER}/${file} DIRECTORY)
    list(APPEND folders ${folder})
    list(APPEND steps COMMAND ${CMAKE_COMMAND} -E copy ${P_PACKAGE}/${file} ${P_FOLDER}/${file})
    list(APPEND inputs ${P_PACKAGE}/${file})
  endforeach()
  set(crlf ${PROJECT_SOURCE_DIR}/dos/dist/crlf.cmake)
  foreach(text IN LISTS P_TEXTS)
    get_filename_component(name ${text} NAME)
    list(APPEND steps COMMAND ${CMAKE_COMMAND} -DINPUT=${text} -DOUTPUT=${P_FOLDER}/${name} -P ${crlf})
    list(APPEND inputs ${text})
  endforeach()
  foreach(copy IN LISTS P_COPIES)
    get_filename_component(name ${copy} NAME)
    list(APPEND steps COMMAND ${CMAKE_COMMAND} -E copy ${copy} ${P_FOLDER}/${name})
    list(APPEND inputs ${copy})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  get_filename_component(parent ${P_FOLDER} DIRECTORY)
  get_filename_component(folder_name ${P_FOLDER} NAME)
  get_filename_component(zip_name ${P_ZIP} NAME)
  add_custom_command(
    OUTPUT ${P_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${P_FOLDER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folders}
    ${steps}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${P_ZIP}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${P_ZIP} --format=zip ${folder_name}
    WORKING_DIRECTORY ${parent}
    DEPENDS ${inputs} ${crlf}
    COMMENT "DOS: the package folder ${folder_name}/ and ${zip_name}"
    VERBATIM)
endfunction()
