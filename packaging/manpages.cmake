# Run by CPack once everything is installed into its staging folder, before
# the package is made: compresses every manual page still plain (as another
# part's install rules may leave it), the way Debian ships them.
file(GLOB_RECURSE _pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[1-9]")
foreach(page IN LISTS _pages)
  execute_process(COMMAND gzip -9 -n -f "${page}" RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "cannot compress ${page}")
  endif()
endforeach()
