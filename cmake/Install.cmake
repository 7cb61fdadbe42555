# Where `cmake --install` puts things (GNU layout under CMAKE_INSTALL_PREFIX),
# and quiverlock_install_program() for each program the project ships.
include(GNUInstallDirs)

# The program's data files (ui.data, lng/) when installed, and the same folder
# seen from the installed program, which finds it relative to itself so that
# the tree works under any prefix.
set(QUIVERLOCK_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/quiverlock)
set(QUIVERLOCK_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quiverlock)
file(RELATIVE_PATH QUIVERLOCK_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${QUIVERLOCK_INSTALL_DATADIR})

# Everything installed goes into the package unless a rule names another
# component ("licence": only plain installs; "debian": only the package).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(QUIVERLOCK_GZIP gzip REQUIRED)

# quiverlock_gzip(source name outVar): compresses source as Debian wants
# (gzip -9n: best compression, no name or time stamp, so builds repeat) into
# <binary dir>/gz/name.gz and sets outVar to that file. source may hold
# @VARIABLES@, which are filled in first.
function(quiverlock_gzip source name outVar)
    set(_plain ${CMAKE_CURRENT_BINARY_DIR}/gz/${name})
    configure_file(${source} ${_plain} @ONLY)
    add_custom_command(OUTPUT ${_plain}.gz
        COMMAND ${QUIVERLOCK_GZIP} -9nkf ${_plain}
        DEPENDS ${_plain}
        COMMENT "Compressing ${name}"
        VERBATIM)
    set(${outVar} ${_plain}.gz PARENT_SCOPE)
endfunction()

# quiverlock_install_program(target MANPAGE page.N [BASH_COMPLETION script]):
# installs the program into bin/, its manual page (compressed) into
# share/man/manN/ and, for a command-line tool, its bash completion into
# share/bash-completion/completions/<target>.
function(quiverlock_install_program target)
    cmake_parse_arguments(P "" "MANPAGE;BASH_COMPLETION" "" ${ARGN})
    if(NOT P_MANPAGE)
        message(FATAL_ERROR "quiverlock_install_program(${target}): every program has a manual page (MANPAGE)")
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    get_filename_component(_page ${P_MANPAGE} NAME)
    string(REGEX MATCH "[0-9]$" _section ${_page})
    quiverlock_gzip(${P_MANPAGE} ${_page} _gz)
    add_custom_target(${target}_manpage ALL DEPENDS ${_gz})
    install(FILES ${_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${_section})

    if(P_BASH_COMPLETION)
        install(FILES ${P_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
                RENAME ${target})
    endif()
endfunction()
