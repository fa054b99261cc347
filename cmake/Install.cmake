# Install layout (GNU directories) and the Debian package built from it by
# CPack (scripts/package). Included last, once every target exists.
include(GNUInstallDirs)

set(zeda_datadir ${CMAKE_INSTALL_DATADIR}/zeda)

install(TARGETS zeda-cli zeda-devsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/sim/fleet-example.txt DESTINATION ${zeda_datadir})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zeda)
install(FILES ${PROJECT_SOURCE_DIR}/sim/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zeda RENAME zeda-devsim.md)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zeda-cli.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zeda-cli)

if(TARGET zeda)
  install(TARGETS zeda RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  get_property(zeda_lng_file GLOBAL PROPERTY ZEDA_LNG_FILE)
  install(FILES ${zeda_lng_file} DESTINATION ${zeda_datadir})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/zeda.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/zeda.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/zeda.svg DESTINATION ${zeda_datadir})
endif()
if(TARGET zeda_embutida)
  # A host program links the soname; the version moves with the project's.
  set_target_properties(zeda_embutida PROPERTIES
    VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  install(TARGETS zeda_embutida LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# Manual pages, built from the sources in doc/man (zeda-cli's lists its
# options and commands, zeda-devsim's its options, from the programs' help
# texts). A sanitizer build, which is never installed, does not run its
# programs to make them.
if(NOT ZEDA_SANITIZE AND NOT ZEDA_TSAN AND NOT ZEDA_LIBFUZZER)
  find_program(ZEDA_GZIP gzip REQUIRED)
  set(zeda_man_pages)
  foreach(page zeda zeda-cli zeda-devsim)
    set(in ${PROJECT_SOURCE_DIR}/doc/man/${page}.1.in)
    set(out ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
    set(help_args)
    set(help_deps)
    if(NOT page STREQUAL "zeda")
      set(help_args -DHELP_OF=$<TARGET_FILE:${page}>)
      set(help_deps ${page})
    endif()
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${out} -DVERSION=${PROJECT_VERSION} -DGZIP=${ZEDA_GZIP} ${help_args}
              -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
      DEPENDS ${in} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake ${help_deps}
      VERBATIM)
    list(APPEND zeda_man_pages ${out})
  endforeach()
  add_custom_target(zeda_man ALL DEPENDS ${zeda_man_pages})
  install(FILES ${zeda_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeda)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Brevanor Hardware Manager, maintenance console for networked field devices")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Brevanor Hardware Manager finds the access-control terminals, turnstile\n\
controllers and controller boards on the local networks, updates their\n\
firmware, reads and changes their configurations and tests their hardware.\n\
.\n\
The package holds the console (zeda), every device operation from a shell\n\
(zeda-cli) and a simulator of a fleet of devices (zeda-devsim).")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brevanor Hardware Manager developers <zeda@brevanor.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link are found by dpkg-shlibdeps; the windows
# also need a platform plugin, which no binary links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
if(TARGET zeda)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# The package as a user meets it, made from this build folder (the normal
# build only: the sanitizer build leaves the windows out).
if(TARGET zeda AND NOT ZEDA_SANITIZE)
  add_test(NAME package
    COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check-package ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(package PROPERTIES LABELS package SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
