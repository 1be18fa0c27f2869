# SPDX-License-Identifier: MIT
# Run by CPack in the .deb's staging tree before it is packed: Debian wants manual pages
# and the changelog compressed with gzip -9n (no name, no time stamp, so that builds
# are reproducible). Every installed page is covered, whichever folder installed it.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(file MATCHES "/share/man/[^/]+/[^/]+$|/share/doc/[^/]+/changelog$"
            AND NOT file MATCHES "\\.gz$" AND NOT IS_SYMLINK "${file}")
        execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "gzip ${file} failed")
        endif()
    endif()
endforeach()
