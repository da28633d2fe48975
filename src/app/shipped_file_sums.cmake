# The expected sizes and checksums of the shipped files that get the full test (the start
# picture, the help texts, the lessons), computed from the assembled program directory at every
# build (klopf-filesums) into the generated header app/shipped_file_sums.h, so they always match
# what ships.
set(shipped_summed_files drum322.gif
  EDIT.HLP AUFN.HLP SONG.HLP START.HLP KLANG.HLP GRUESSE.HLP ALLGEM.HLP OPTIONEN.HLP UEBEN.HLP
  LESSON1.TKT LESSON2.TKT LESSON3.TKT LESSON4.TKT LESSON5.TKT LESSON6.TKT LESSON7.TKT LESSON8.TKT LESSON9.TKT
  LESSON1.LES LESSON2.LES LESSON3.LES LESSON4.LES LESSON5.LES LESSON6.LES LESSON7.LES LESSON8.LES LESSON9.LES)
set(sums_header ${CMAKE_BINARY_DIR}/generated/app/shipped_file_sums.h)
list(TRANSFORM shipped_summed_files PREPEND ${KLOPF_PROGRAM_DIR}/ OUTPUT_VARIABLE shipped_paths)
add_custom_command(OUTPUT ${sums_header}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/app
  COMMAND klopf-filesums ${sums_header} ${KLOPF_PROGRAM_DIR} ${shipped_summed_files}
  DEPENDS klopf-filesums ${shipped_paths}
  COMMENT "Summing the shipped files" VERBATIM)
target_sources(klopf_program PRIVATE ${sums_header})
target_include_directories(klopf_program PUBLIC ${CMAKE_BINARY_DIR}/generated)
add_dependencies(klopf_program klopf_program_dir)
