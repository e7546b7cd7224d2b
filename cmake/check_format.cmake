# cmake -DCLANG_FORMAT=<program> -DROOT=<repository> -P check_format.cmake
# Fails when any of our sources is not formatted as the root .clang-format says.
# The files are listed when the check runs, so a new file is checked at once.
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "format: clang-format not found (scripts/install-deps installs it)")
endif()
set(patterns "")
foreach(folder app engine game tests bench)
  foreach(ext h hpp cpp cc inl)
    list(APPEND patterns ${ROOT}/${folder}/*.${ext})
  endforeach()
endforeach()
file(GLOB_RECURSE files RELATIVE ${ROOT} ${patterns})
list(SORT files)
list(LENGTH files count)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "format: the files above differ from .clang-format; "
                      "run clang-format -i on them")
endif()
message(STATUS "format: ${count} files formatted")
