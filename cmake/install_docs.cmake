# Runs at install time (cmake --install, cpack): makes the manual pages for the prefix installed
# to, with its directories in place of @KLOPF_DATA_DIR@ and the version for @KLOPF_VERSION@,
# and installs them and the changelog compressed (gzip -n: the same bytes at every install).
get_filename_component(klopf_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(KLOPF_DATA_DIR "${klopf_prefix}/${klopf_datadir}/klopf")
set(KLOPF_VERSION "${klopf_version}")

# One stage per destination, so that two installs at once do not share files.
string(SHA1 klopf_stage_name "$ENV{DESTDIR}${klopf_prefix}")
set(klopf_stage "${klopf_stage_root}/${klopf_stage_name}")
file(REMOVE_RECURSE "${klopf_stage}")

function(klopf_install_compressed source destination configure)
  get_filename_component(name "${source}" NAME)
  if(configure)
    configure_file("${source}" "${klopf_stage}/${name}" @ONLY)
  else()
    file(COPY "${source}" DESTINATION "${klopf_stage}")
  endif()
  execute_process(COMMAND gzip -9nf "${klopf_stage}/${name}" COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL "${klopf_stage}/${name}.gz" DESTINATION "${klopf_prefix}/${destination}"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

foreach(page ${klopf_manual_pages})
  klopf_install_compressed("${page}" "${klopf_mandir}/man1" TRUE)
endforeach()
klopf_install_compressed("${klopf_changelog}" "${klopf_docdir}" FALSE)
file(REMOVE_RECURSE "${klopf_stage}")
