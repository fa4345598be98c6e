# Run by cpack in the package's staging tree, before the package is made.

# Without dpkg-shlibdeps cpack would make a package that names no dependencies at all.
find_program(shlibdeps dpkg-shlibdeps)
if(NOT shlibdeps)
  message(FATAL_ERROR "dpkg-shlibdeps is needed to find the package's dependencies: "
                      "install dpkg-dev (scripts/setup.sh --package)")
endif()

# Debian keeps its manual pages compressed with gzip -9n (no name or time stamp, so the
# package is the same every time).
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.1")
list(FILTER pages INCLUDE REGEX "/man1/[^/]*$")
if(NOT pages)
  message(FATAL_ERROR "no manual pages in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not compress ${page}")
  endif()
endforeach()
