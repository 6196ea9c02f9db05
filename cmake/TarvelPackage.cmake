# The Debian package, made by CPack from the install rules: `scripts/package`
# builds it from a Release tree. Its version is the project's version with
# the build number as the Debian revision; its dependencies on shared
# libraries are found by dpkg-shlibdeps.

set(TARVEL_PACKAGE_VERSION ${PROJECT_VERSION}-${TARVEL_BUILD_NUMBER})

# The change log's date, in the form Debian's change log wants.
execute_process(COMMAND date -u -R -d ${TARVEL_RELEASE_DATE}
    OUTPUT_VARIABLE TARVEL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE date_result)
if(NOT date_result EQUAL 0)
    message(FATAL_ERROR "TARVEL_RELEASE_DATE (${TARVEL_RELEASE_DATE}) is not a date")
endif()
configure_file(${TARVEL_DESKTOP_SOURCE_DIR}/changelog.in ${TARVEL_DESKTOP_BINARY_DIR}/changelog.Debian @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvel)
set(CPACK_PACKAGE_VENDOR ${TARVEL_DEVELOPER})
set(CPACK_PACKAGE_CONTACT ${TARVEL_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen ruler: measure anything on the screen")
set(CPACK_PACKAGE_DESCRIPTION "Tarvel captures a region of the screen and shows it in an overlay exactly
over where it was taken, so that measurements line up with the real pixels.
Rectangles, lines, guides, zoom up to 64x and the grapple, which finds the
distance between the colour edges around the pointer by itself, measure on
the capture; lengths are shown and copied in the chosen scale. Captures are
kept in a library of screenshots with their measurements.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_CUSTOM_INSTALL_VARIABLES TARVEL_DEBIAN_LAYOUT=ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TARVEL_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plug-ins Qt loads at run time, which no linked library names: the TIFF
# reader of the captures.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
