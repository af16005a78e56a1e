# The window and the drawing program built for Windows against a static Qt (scripts/windows builds one
# from Debian's sources): which of Qt's plugins each program links, and Qt's files beside the programs
# (qt.conf, which points Qt at them, and Qt's Russian translations from Debian's qt6-translations-l10n).
get_target_property(zevo_qt_core_type Qt6::Core TYPE)
set(ZEVO_QT_STATIC OFF)
if(zevo_qt_core_type STREQUAL "STATIC_LIBRARY")
    set(ZEVO_QT_STATIC ON)
endif()

# zevo_windows_qt_plugins(TARGET PLUGIN...): the static Qt plugins a program needs beyond Qt's defaults
# (the Windows platform, the Vista style, the image formats), e.g. the offscreen platform of the tests.
function(zevo_windows_qt_plugins target)
    if(ZEVO_QT_STATIC)
        qt_import_plugins(${target} INCLUDE ${ARGN})
    endif()
endfunction()

set(ZEVO_QT_TRANSLATIONS_DIR /usr/share/qt6/translations CACHE PATH "Where Qt's .qm translations are")
set(zevo_qt_translation ${ZEVO_QT_TRANSLATIONS_DIR}/qtbase_ru.qm)
set(zevo_qt_conf ${CMAKE_BINARY_DIR}/generated/qt.conf)
file(WRITE ${zevo_qt_conf}.in "[Paths]\nPrefix=.\nTranslations=translations\nPlugins=plugins\n")
configure_file(${zevo_qt_conf}.in ${zevo_qt_conf} COPYONLY)
# The tests run in the build's tests folder and find the same files in bin.
file(WRITE ${CMAKE_BINARY_DIR}/tests/qt.conf "[Paths]\nPrefix=../bin\nTranslations=translations\n")

set(zevo_qt_files_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${zevo_qt_conf} ${ZEVO_BIN_DIR}/qt.conf)
if(EXISTS ${zevo_qt_translation})
    list(APPEND zevo_qt_files_commands
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEVO_BIN_DIR}/translations
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${zevo_qt_translation} ${ZEVO_BIN_DIR}/translations)
    install(FILES ${zevo_qt_translation} DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)
else()
    message(WARNING "${zevo_qt_translation} is missing (Debian: qt6-translations-l10n): Qt's dialogs stay English")
endif()
add_custom_target(zevo_windows_qt_files ALL ${zevo_qt_files_commands}
    COMMENT "Copying qt.conf and Qt's Russian translations beside the programs")
install(FILES ${zevo_qt_conf} DESTINATION ${CMAKE_INSTALL_BINDIR})
