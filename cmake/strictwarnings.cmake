# The stricter warnings of the core libraries (plain C++, no Qt): implicit
# narrowing and sign changes, and names that hide other names. The Qt folders
# keep the project-wide -Wall -Wextra, since Qt's own headers set these off.
function(kvirlon_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wconversion -Wsign-conversion -Wshadow)
endfunction()
