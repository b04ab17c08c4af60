# `make package`: CPack's DEB generator turns the install tree into build/kesta_<version>_<arch>.deb.
# The dependencies come from the binaries through dpkg-shlibdeps; the fonts are asked for by name
# (fontconfig finds DejaVu Sans at run time), so they are listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kesta)
set(CPACK_PACKAGE_VENDOR "The Kesta developers")
set(CPACK_PACKAGE_VERSION ${KESTA_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "windowing desktop emulated inside one full-screen window")
set(CPACK_PACKAGE_DESCRIPTION "\
Kesta starts as one borderless, maximized frame with a menu bar (Exit, New
window, About). Every New window adds an emulated window below it, with a
title bar, close and collapse buttons, a resize grip and a client area in a
colour of its own: the mouse raises, moves, resizes, collapses and closes
them.
.
kesta-replay runs the same desktop without a display, driven by a script, and
writes the screen as a PNG or PPM image.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "${KESTA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KESTA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
