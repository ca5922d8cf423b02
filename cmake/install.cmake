# make install and make deb: the two programs on PATH, the two stand-ins in a folder of their
# own (a system may have commands of those names, and only the door needs them), the man pages
# and the README with the guides of docs/.
install(TARGETS flagmgr flagdoor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS doscmd pkzip RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/torvik)
install(FILES
  ${PROJECT_SOURCE_DIR}/man/flagmgr.1 ${PROJECT_SOURCE_DIR}/man/flagdoor.1
  ${PROJECT_SOURCE_DIR}/man/doscmd.1 ${PROJECT_SOURCE_DIR}/man/pkzip.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md")
