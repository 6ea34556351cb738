# The Debian package: `cpack -G DEB` in a build configured with
# -DQUORVEL_INSTALLED_BUILD=ON (scripts/setup.sh package does both).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "The Quorvel developers <quorvel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop typesetter for one-line arithmetic formulas")
set(CPACK_PACKAGE_DESCRIPTION
    "Formulas typed one per line are drawn as two-dimensional formulas with built-up\n"
    "fractions, raised exponents and radical signs, beside a normalized linear text.\n"
    "The picture goes to the clipboard. Includes quorvel-render, which typesets\n"
    "formulas from the command line without a display. Japanese user interface.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# A stripped install (the package's, or `cmake --install --strip`) also drops what
# strip leaves and Debian removes: the compilers' versions (.comment) and .note.
include(GNUInstallDirs)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program IN ITEMS $<TARGET_FILE_NAME:quorvel> $<TARGET_FILE_NAME:quorvel-render>)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quorvel.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The default face is mapped to IPAGothic; without a platform plugin (xcb, and
# offscreen for quorvel-render) neither program starts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
