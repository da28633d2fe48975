# The expected sizes and checksums of the shipped files that the installation check tests in
# full, computed from the files themselves at every build (klopf-filesums) into the generated
# header app/shipped_file_sums.h, so they always match what ships.
set(shipped_dir ${PROJECT_SOURCE_DIR}/data)
set(shipped_summed_files drum322.gif)
set(sums_header ${CMAKE_BINARY_DIR}/generated/app/shipped_file_sums.h)
list(TRANSFORM shipped_summed_files PREPEND ${shipped_dir}/ OUTPUT_VARIABLE shipped_paths)
add_custom_command(OUTPUT ${sums_header}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/app
  COMMAND klopf-filesums ${sums_header} ${shipped_dir} ${shipped_summed_files}
  DEPENDS klopf-filesums ${shipped_paths}
  COMMENT "Summing the shipped files")
target_sources(klopf_program PRIVATE ${sums_header})
target_include_directories(klopf_program PUBLIC ${CMAKE_BINARY_DIR}/generated)
