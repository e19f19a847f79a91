# Run at install time: writes the desktop entry KVIRLON_DESKTOP_SRC to
# KVIRLON_DESKTOP_OUT with Exec and TryExec naming the installed program
# under CMAKE_INSTALL_PREFIX/KVIRLON_BINDIR.
#
# The Exec value is quoted so that blanks in the path are harmless, and "%"
# is doubled as the format asks. A path with a character that would need the
# format's two-level escaping (" ` $ \) keeps the bare name "kvirlon",
# found through PATH.
if(IS_ABSOLUTE "${KVIRLON_BINDIR}")
  set(_exe "${KVIRLON_BINDIR}/kvirlon")
else()
  set(_exe "${CMAKE_INSTALL_PREFIX}/${KVIRLON_BINDIR}/kvirlon")
endif()
file(READ "${KVIRLON_DESKTOP_SRC}" _entry)
if(NOT _exe MATCHES "[\"`$\\\\]")
  string(REPLACE "%" "%%" _exec "${_exe}")
  string(REGEX REPLACE "\nExec=kvirlon --open %F\n" "\nExec=\"${_exec}\" --open %F\n" _entry
                       "${_entry}")
  string(REGEX REPLACE "\nTryExec=kvirlon\n" "\nTryExec=${_exe}\n" _entry "${_entry}")
endif()
file(WRITE "${KVIRLON_DESKTOP_OUT}" "${_entry}")
