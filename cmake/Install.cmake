# cmake --install: the programs, their desktop entry, icon, metadata, manual pages, completion and
# samples, in the GNU layout; and cpack -G DEB for a Debian package of the same files.
include(GNUInstallDirs)

set(ZEVO_APP_ID org.zevopair.ZevoPair)
set(zevo_packaging ${PROJECT_SOURCE_DIR}/packaging)

# The installed programs. A new program is one more name here; one that is not built is skipped.
set(ZEVO_INSTALLED_PROGRAMS
    zevo-pair
    ZEVOPAIRcryAn
)
# Programs that only the programs run go below libexec, where InstalledHelpersFolder() finds them.
set(ZEVO_INSTALLED_HELPERS
    zevo-pair-render
)
foreach(program IN LISTS ZEVO_INSTALLED_PROGRAMS)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
foreach(helper IN LISTS ZEVO_INSTALLED_HELPERS)
    if(TARGET ${helper})
        install(TARGETS ${helper} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zevo-pair)
    endif()
endforeach()

# The samples that the per-user folders start with (the plain texts they are made from stay here).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/Groups ${PROJECT_SOURCE_DIR}/examples/Data
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zevo-pair/examples
    FILES_MATCHING PATTERN "*.cry")

set(zevo_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/zevo-pair)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${zevo_packaging}/debian/copyright DESTINATION ${zevo_docdir})

if(UNIX AND NOT APPLE)
    if(TARGET ZEVOPAIRcryAn)
        install(FILES ${zevo_packaging}/${ZEVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
        install(FILES ${zevo_packaging}/${ZEVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
        install(FILES ${zevo_packaging}/${ZEVO_APP_ID}.mime.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${ZEVO_APP_ID}.xml)
        set(zevo_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
        install(FILES ${zevo_packaging}/icons/${ZEVO_APP_ID}.svg DESTINATION ${zevo_icons}/scalable/apps)
        foreach(size 48 256)
            install(FILES ${zevo_packaging}/icons/${ZEVO_APP_ID}-${size}.png
                DESTINATION ${zevo_icons}/${size}x${size}/apps RENAME ${ZEVO_APP_ID}.png)
        endforeach()
    endif()
    install(FILES ${zevo_packaging}/completion/zevo-pair
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

    # Manual pages and the changelog go in compressed, as Debian wants them; gzip -n keeps the bytes
    # the same from build to build.
    find_program(ZEVO_GZIP gzip REQUIRED)
    set(zevo_compressed)
    # The Russian pages beside the English ones, under man/ru.
    foreach(source man/zevo-pair.1 man/ZEVOPAIRcryAn.1 man/ru/zevo-pair.1 man/ru/ZEVOPAIRcryAn.1
                   debian/changelog)
        get_filename_component(name ${source} NAME)
        get_filename_component(folder ${source} DIRECTORY)
        string(REGEX REPLACE "^(man|debian)/?" "" folder "${folder}")
        set(output ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
        if(folder)
            set(output ${CMAKE_BINARY_DIR}/packaging/${folder}/${name}.gz)
            file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/${folder})
        endif()
        add_custom_command(OUTPUT ${output}
            COMMAND ${ZEVO_GZIP} -9 -n -c ${zevo_packaging}/${source} > ${output}
            DEPENDS ${zevo_packaging}/${source}
            COMMENT "Compressing ${source}")
        list(APPEND zevo_compressed ${output})
    endforeach()
    add_custom_target(zevo_packaging_files ALL DEPENDS ${zevo_compressed})
    foreach(language en ru)
        set(pages ${CMAKE_BINARY_DIR}/packaging)
        set(section ${CMAKE_INSTALL_MANDIR}/man1)
        if(NOT language STREQUAL "en")
            set(pages ${pages}/${language})
            set(section ${CMAKE_INSTALL_MANDIR}/${language}/man1)
        endif()
        install(FILES ${pages}/zevo-pair.1.gz DESTINATION ${section})
        if(TARGET ZEVOPAIRcryAn)
            install(FILES ${pages}/ZEVOPAIRcryAn.1.gz DESTINATION ${section})
        endif()
    endforeach()
    install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${zevo_docdir})
endif()

# cpack -G DEB (scripts/package runs it): the dependencies come from the binaries through dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME zevo-pair)
set(CPACK_PACKAGE_VENDOR "ZEVO-Pair developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analysis of expert paired comparisons")
set(CPACK_PACKAGE_DESCRIPTION "\
ZEVO-Pair analyses expert paired comparisons: a panel of up to 15 experts
has judged every pair of up to 15 objects. From the experts' enciphered
answer files it computes the entropy coefficient of concordance, a score
table with outliers and each expert's consistency, the ranking by Guilford's
formula, a normal-scale model of the preference shares, relative importance
coefficients and the importance weighted by the experts' competence, and
writes them as a text report.

The package holds the desktop program ZEVOPAIRcryAn (Qt 6, Russian texts),
its command-line twin zevo-pair and sample groups.")
set(CPACK_PACKAGE_CONTACT "ZEVO-Pair maintainers <maintainers@users.noreply.c-seed-b9473572.example>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${zevo_packaging}/debian/strip-comments.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window asks for the Windows fonts by name; the metric-compatible Liberation fonts stand in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt's own dialogs speak the user's language when Qt's translations are there, English otherwise.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libc-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
