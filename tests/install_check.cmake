# Installs the build into PREFIX and checks that every installed file is there: the command line
# and its manual always, the desktop app and what the menus and file managers need when GUI is on.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(files bin/quarlin share/man/man1/quarlin.1)
set(gui_files bin/quarlin-app share/applications/quarlin.desktop share/mime/packages/quarlin.xml
              share/icons/hicolor/16x16/apps/quarlin.png share/icons/hicolor/32x32/apps/quarlin.png
              share/icons/hicolor/48x48/apps/quarlin.png share/icons/hicolor/64x64/apps/quarlin.png
              share/icons/hicolor/128x128/apps/quarlin.png share/icons/hicolor/256x256/apps/quarlin.png
              share/icons/hicolor/scalable/apps/quarlin.svg)
if(GUI)
  list(APPEND files ${gui_files})
else()
  foreach(file ${gui_files})
    if(EXISTS ${PREFIX}/${file})
      message(FATAL_ERROR "installed without the desktop app: ${file}")
    endif()
  endforeach()
endif()
foreach(file ${files})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(GUI)
  file(READ ${PREFIX}/share/applications/quarlin.desktop entry)
  if(NOT entry MATCHES "MimeType=application/x-delphi-form;" OR NOT entry MATCHES "\nExec=quarlin-app --open %f\n")
    message(FATAL_ERROR "the desktop entry does not open form files in the desktop app")
  endif()
endif()
# The installed command line finds the installed app beside it: without a display, the app
# itself answers that it has none.
execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${PREFIX}/bin/quarlin
                RESULT_VARIABLE status ERROR_VARIABLE told)
if(GUI AND NOT (status EQUAL 1 AND told MATCHES "no display"))
  message(FATAL_ERROR "the installed quarlin does not start the installed app: ${status} ${told}")
elseif(NOT GUI AND NOT (status EQUAL 2 AND told MATCHES "not installed"))
  message(FATAL_ERROR "the installed quarlin does not say that there is no app: ${status} ${told}")
endif()
file(REMOVE_RECURSE ${PREFIX})
