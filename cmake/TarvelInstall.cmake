# The installed tree: the programs, the desktop entry, the icons, the
# metainfo, the manual page and the package's documents. Everything is
# placed relative to the prefix, so an installed tree can be moved or
# unpacked anywhere and still finds its capture helper.

set(TARVEL_DESKTOP_SOURCE_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)
set(TARVEL_DESKTOP_BINARY_DIR ${PROJECT_BINARY_DIR}/desktop)
# The documents of the package, named after it as Debian expects.
set(TARVEL_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/tarvel)

configure_file(${TARVEL_DESKTOP_SOURCE_DIR}/tarvel.desktop.in ${TARVEL_DESKTOP_BINARY_DIR}/${TARVEL_APP_ID}.desktop @ONLY)
configure_file(${TARVEL_DESKTOP_SOURCE_DIR}/tarvel.metainfo.xml.in ${TARVEL_DESKTOP_BINARY_DIR}/${TARVEL_APP_ID}.metainfo.xml @ONLY)
configure_file(${TARVEL_DESKTOP_SOURCE_DIR}/copyright.in ${TARVEL_DESKTOP_BINARY_DIR}/copyright @ONLY)

install(FILES ${TARVEL_DESKTOP_BINARY_DIR}/${TARVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARVEL_DESKTOP_BINARY_DIR}/${TARVEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The manual page names the helper's path, so it is made when the prefix is
# known: at install time, also for `cmake --install --prefix` and the package.
if(IS_ABSOLUTE ${TARVEL_INSTALL_HELPERDIR})
    set(helper_path ${TARVEL_INSTALL_HELPERDIR}/tarvel-screencapture)
else()
    set(helper_path "\${CMAKE_INSTALL_PREFIX}/${TARVEL_INSTALL_HELPERDIR}/tarvel-screencapture")
endif()
install(CODE "
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(TARVEL_RELEASE_DATE \"${TARVEL_RELEASE_DATE}\")
    set(TARVEL_HELPER_PATH \"${helper_path}\")
    set(TARVEL_LOGIN_HELPER_ID \"${TARVEL_LOGIN_HELPER_ID}\")
    set(manual \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/tarvel.1\")
    message(STATUS \"Installing: \${manual}\")
    configure_file(\"${TARVEL_DESKTOP_SOURCE_DIR}/tarvel.1.in\" \"\${manual}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${manual}\")
")
install(FILES ${TARVEL_DESKTOP_BINARY_DIR}/copyright DESTINATION ${TARVEL_INSTALL_DOCDIR})

# The icon: the drawing itself for scalable use, and the raster sizes the
# icon theme asks for, rendered from it at build time.
set(TARVEL_ICON_SVG ${TARVEL_DESKTOP_SOURCE_DIR}/tarvel.svg)
set(TARVEL_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_outputs)
set(icon_arguments)
set(icon_folders)
foreach(size IN LISTS TARVEL_ICON_SIZES)
    set(icon_folder ${TARVEL_DESKTOP_BINARY_DIR}/icons/${size})
    set(png ${icon_folder}/${TARVEL_APP_ID}.png)
    list(APPEND icon_folders ${icon_folder})
    list(APPEND icon_outputs ${png})
    list(APPEND icon_arguments ${size} ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_folders}
    # A sanitized build's leak report about Qt's start-up must not fail the build.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR=${TARVEL_DESKTOP_BINARY_DIR}
        $<TARGET_FILE:tarvel-icontool> ${TARVEL_ICON_SVG} ${icon_arguments}
    DEPENDS tarvel-icontool ${TARVEL_ICON_SVG}
    COMMENT "Rendering the application icon"
    VERBATIM)
add_custom_target(tarvel_icons ALL DEPENDS ${icon_outputs})
install(FILES ${TARVEL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${TARVEL_APP_ID}.svg)

# The tray's icon, for panels that show applications by their symbolic icon.
install(FILES ${PROJECT_SOURCE_DIR}/resources/app/StatusBarIcon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps RENAME ${TARVEL_APP_ID}-symbolic.svg)

# Debian wants the manual page and the package's change log compressed;
# only the package build asks for that (and for the programs' compiler
# notes to go), a plain `cmake --install` keeps the page as it is.
set(TARVEL_INSTALLED_MANUAL ${CMAKE_INSTALL_MANDIR}/man1/tarvel.1)
install(CODE "
    if(TARVEL_DEBIAN_LAYOUT)
        set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        execute_process(COMMAND gzip -9nf \"\${root}/${TARVEL_INSTALLED_MANUAL}\" COMMAND_ERROR_IS_FATAL ANY)
        # As Debian's own packages are stripped: without the compilers' notes.
        execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
            \"\${root}/${CMAKE_INSTALL_BINDIR}/tarvel\" COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
            \"\${root}/${TARVEL_INSTALL_HELPERDIR}/tarvel-screencapture\" COMMAND_ERROR_IS_FATAL ANY)
        # file(INSTALL) puts DESTDIR in front by itself.
        file(INSTALL \"${TARVEL_DESKTOP_BINARY_DIR}/changelog.Debian\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${TARVEL_INSTALL_DOCDIR}\")
        execute_process(COMMAND gzip -9nf \"\${root}/${TARVEL_INSTALL_DOCDIR}/changelog.Debian\" COMMAND_ERROR_IS_FATAL ANY)
    endif()
")
