# ui.data: every page, image and style sheet under ui/, compiled with rcc -binary
# into one resource file beside the executable, addressed as qrc:/App/...
get_target_property(QUIVERLOCK_RCC Qt5::rcc IMPORTED_LOCATION)
file(GLOB_RECURSE QUIVERLOCK_UI_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/*)
list(FILTER QUIVERLOCK_UI_FILES EXCLUDE REGEX "\\.qrc$")
set(QUIVERLOCK_UI_QRC ${CMAKE_BINARY_DIR}/ui.qrc)
set(_qrc "<RCC>\n  <qresource prefix=\"/App\">\n")
foreach(f ${QUIVERLOCK_UI_FILES})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/ui ${f})
    string(APPEND _qrc "    <file alias=\"${rel}\">${f}</file>\n")
endforeach()
string(APPEND _qrc "  </qresource>\n</RCC>\n")
file(GENERATE OUTPUT ${QUIVERLOCK_UI_QRC} CONTENT "${_qrc}")
add_custom_command(
    OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ui.data
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    COMMAND ${QUIVERLOCK_RCC} -binary ${QUIVERLOCK_UI_QRC} -o ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ui.data
    DEPENDS ${QUIVERLOCK_UI_FILES} ${QUIVERLOCK_UI_QRC}
    COMMENT "Compiling ui.data")

# Language files (and their samples.data) are copied beside the executable.
file(GLOB_RECURSE QUIVERLOCK_LNG_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lng/*)
set(QUIVERLOCK_LNG_OUTPUTS)
foreach(f ${QUIVERLOCK_LNG_FILES})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    set(out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${rel})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out}
        DEPENDS ${f})
    list(APPEND QUIVERLOCK_LNG_OUTPUTS ${out})
endforeach()

add_custom_target(quiverlock_data ALL
    DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ui.data ${QUIVERLOCK_LNG_OUTPUTS})
