# Install rules: `cmake --install <build> [--prefix <folder>]` lays out a tree
# that runs from wherever its prefix lies. The program loads Corvane.dll from its
# own folder and the library puts corvane-app.jar from its own folder on the
# class path, so the three share one folder:
#   <libdir>/corvane/Corvane               the program
#   <libdir>/corvane/Corvane.dll           the stand-in application library
#   <libdir>/corvane/corvane-app.jar       the stand-in application
#   <libdir>/corvane/libcorvanenatives.so  the natives for a plain Java VM, beside the jar
#                                          whose classes declare them
#   <bindir>/Corvane                       a link to the program (it finds its folder
#                                          through the link)
include(GNUInstallDirs)
set(CORVANE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/corvane)

install(TARGETS Corvane RUNTIME DESTINATION ${CORVANE_INSTALL_DIR})
install(TARGETS corvane_application_library corvanenatives LIBRARY DESTINATION ${CORVANE_INSTALL_DIR})
install_jar(corvane_app DESTINATION ${CORVANE_INSTALL_DIR})

# The link is relative when both folders lie under the prefix, so the tree can
# move; otherwise it names the program's full path, with the prefix of the
# install step (not of the configure step) where the library folder is relative.
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  set(program_link_target ${CMAKE_INSTALL_LIBDIR}/corvane/Corvane)
elseif(IS_ABSOLUTE ${CMAKE_INSTALL_BINDIR})
  set(program_link_target \${CMAKE_INSTALL_PREFIX}/${CORVANE_INSTALL_DIR}/Corvane)
else()
  file(RELATIVE_PATH program_link_target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CORVANE_INSTALL_DIR}/Corvane)
endif()
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Corvane\")
  if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
    set(link \"\$ENV{DESTDIR}${CMAKE_INSTALL_BINDIR}/Corvane\")
  endif()
  message(STATUS \"Installing: \${link} -> ${program_link_target}\")
  get_filename_component(link_folder \"\${link}\" DIRECTORY)
  file(MAKE_DIRECTORY \"\${link_folder}\")
  file(CREATE_LINK \"${program_link_target}\" \"\${link}\" SYMBOLIC)
")
