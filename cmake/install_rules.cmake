# What `cmake --install` puts under the prefix: the program, its bundled
# drive and manual page, and, where they were built, the DOS package and the
# web page (under share/silbora/, which the program finds relative to
# itself). A part this build does not hold, or that was not built yet, is
# left out with a line saying so and what builds it; the rest installs.
install(TARGETS silbora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/drive DESTINATION ${CMAKE_INSTALL_DATADIR}/silbora)
install(FILES doc/silbora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

#   silbora_install_built(WHAT TARGET FOLDER MARKER DESTINATION WHY-ABSENT)
# installs FOLDER's content when MARKER (a file the target makes last) is
# there; WHY-ABSENT says why the target is not part of this build.
function(silbora_install_built what target folder marker destination why_absent)
  set(into "${CMAKE_INSTALL_DATADIR}/silbora/${destination}")
  if(NOT TARGET ${target})
    install(CODE "message(STATUS \"Not installed: ${what} (${into}): ${why_absent}\")")
    return()
  endif()
  install(CODE "if(NOT EXISTS \"${marker}\")
  message(STATUS \"Not installed: ${what} (${into}): not built yet; build it with: cmake --build ${CMAKE_BINARY_DIR}\")
endif()")
  install(DIRECTORY ${folder}/ DESTINATION ${into} OPTIONAL)
endfunction()

silbora_install_built("the DOS package" dos_package ${SILBORA_DOS_DIST} ${CMAKE_BINARY_DIR}/silbora-dos.zip dos
                      "this build has none (SILBORA_DOS is OFF, or the compiler cannot build 16-bit code: see the configure output)")
get_property(web_skipped GLOBAL PROPERTY SILBORA_WEB_SKIPPED)
if(NOT web_skipped)
  set(web_skipped "SILBORA_WEB is OFF")
endif()
silbora_install_built("the web page" web ${SILBORA_WEB_SITE} ${SILBORA_WEB_SITE}/silbora.jsdos web
                      "this build has none: ${web_skipped}")
