# The programs' icon in their Windows resources, where Explorer, the taskbar and the shortcuts take it:
# the 256-pixel picture of packaging/icons at 256, 48, 32 and 16 pixels in one .ico (ImageMagick, which
# the Windows build's tests use as well), compiled in by windres. zevo_add_windows_icon(TARGET) adds it.
enable_language(RC)
find_program(ZEVO_MAGICK NAMES convert-im6.q16 convert)
set(zevo_icon_picture ${PROJECT_SOURCE_DIR}/packaging/icons/org.zevopair.ZevoPair-256.png)
set(ZEVO_WINDOWS_ICON ${CMAKE_BINARY_DIR}/zevo-pair.ico)
set(zevo_icon_resource ${CMAKE_BINARY_DIR}/zevo-pair-icon.rc)
if(ZEVO_MAGICK)
    add_custom_command(OUTPUT ${ZEVO_WINDOWS_ICON}
        COMMAND ${ZEVO_MAGICK} ${zevo_icon_picture} -define icon:auto-resize=256,48,32,16 ${ZEVO_WINDOWS_ICON}
        DEPENDS ${zevo_icon_picture}
        COMMENT "Making the programs' Windows icon"
        VERBATIM)
    add_custom_target(zevo_windows_icon DEPENDS ${ZEVO_WINDOWS_ICON})
    file(WRITE ${zevo_icon_resource} "1 ICON \"${ZEVO_WINDOWS_ICON}\"\n")
    set_source_files_properties(${zevo_icon_resource} PROPERTIES OBJECT_DEPENDS ${ZEVO_WINDOWS_ICON})
else()
    message(WARNING "ImageMagick's convert not found (Debian package imagemagick): the Windows programs get no icon")
endif()

function(zevo_add_windows_icon target)
    if(ZEVO_MAGICK)
        target_sources(${target} PRIVATE ${zevo_icon_resource})
        add_dependencies(${target} zevo_windows_icon)
    endif()
endfunction()
