# Debian's hardening flags for optimised builds (Release, RelWithDebInfo,
# MinSizeRel: the ones a package is made from): fortified libc calls, the
# stack protector, format-string checks, and full RELRO with immediate
# binding. Taken from dpkg-buildflags with every hardening feature on, so
# they follow the build machine's Debian release; without dpkg-buildflags,
# the same set as Debian 12 gives. Only the hardening flags are kept: the
# build type still chooses optimisation and debug information. Fortify is
# raised from level 2 to 3 where the compiler has it (see below).
#
# Left out of sanitizer and fuzzer builds, which bring checks of their own
# that the fortified calls would get in the way of.
option(KVIRLON_HARDENING "Debian's hardening flags in optimised builds" ON)

if(KVIRLON_HARDENING AND NOT KVIRLON_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(_kvirlon_compile -fstack-protector-strong -Wformat -Werror=format-security
                       -D_FORTIFY_SOURCE=2)
  set(_kvirlon_link -Wl,-z,relro -Wl,-z,now)
  # Level 3 also checks calls whose buffer size is known only at run time,
  # as most of this program's are; GCC has it from version 12, Clang always.
  set(_kvirlon_fortify3 ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 12)
    set(_kvirlon_fortify3 OFF)
  endif()
  if(_kvirlon_fortify3)
    set(_kvirlon_compile -fstack-protector-strong -Wformat -Werror=format-security
                         -D_FORTIFY_SOURCE=3)
  endif()
  find_program(KVIRLON_DPKG_BUILDFLAGS dpkg-buildflags)
  if(KVIRLON_DPKG_BUILDFLAGS)
    set(_kvirlon_compile)
    set(_kvirlon_link)
    foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${KVIRLON_DPKG_BUILDFLAGS} --get ${_kind}
        OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE)
      separate_arguments(_flags UNIX_COMMAND "${_flags}")
      foreach(_flag IN LISTS _flags)
        # Optimisation, debug information and path mapping stay the build
        # type's; everything else is a hardening or warning flag.
        if(_flag MATCHES "^-(O|g|ffile-prefix-map|fdebug-prefix-map|Wdate-time)")
          continue()
        endif()
        if(_flag STREQUAL "-D_FORTIFY_SOURCE=2" AND _kvirlon_fortify3)
          set(_flag -D_FORTIFY_SOURCE=3)
        endif()
        if(_kind STREQUAL "LDFLAGS")
          list(APPEND _kvirlon_link ${_flag})
        else()
          list(APPEND _kvirlon_compile ${_flag})
        endif()
      endforeach()
    endforeach()
  endif()
  set(_kvirlon_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  foreach(_flag IN LISTS _kvirlon_compile)
    add_compile_options("$<${_kvirlon_optimised}:${_flag}>")
  endforeach()
  foreach(_flag IN LISTS _kvirlon_link)
    add_link_options("$<${_kvirlon_optimised}:${_flag}>")
  endforeach()
  message(STATUS "Hardening flags for optimised builds: ${_kvirlon_compile} ${_kvirlon_link}")
endif()
