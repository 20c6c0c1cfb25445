# The Debian package: cpack -G DEB in the build directory makes it from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME textshell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "textshell developers <textshell@lists.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode front end that shows a game's documents and starts it")
# The long description; cpack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "textshell stands in front of a game on the terminal: it paints an
80x25 background, shows the game's marked-up documents page by page in a
window, prints the manual or the order form, and hands over to the game or to
an end-screen viewer. shltool packs, checks and renders the resource files it
reads. A demo resource set with a small game is included.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link, as dpkg-shlibdeps finds them, and beside them those loaded
# at run time that no program links: the terminfo library, opened when a terminal's entry is
# first read, libpng and FreeType, opened by shltool render --png, and the print service's
# library, opened when printing first needs it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtinfo6, libpng16-16, libfreetype6")
if(TEXTSHELL_PRINT_SERVICE)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcups2")
endif()
# shltool render --png reads the VGA glyphs of fonts-pc when it runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-pc")
# Games and viewers that are DOS programs run in the DOS emulator.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox")
include(CPack)
