# Installs a build into a scratch prefix and checks that it holds what a
# user's system needs: the programs, the library with its versioned name and
# header, and the windowed programs' desktop entries and icons.
#   cmake -DBUILD=<build> -DPREFIX=<scratch> -DLIBDIR=<lib> -DGUI=ON|OFF -DSOURCE=<sources> -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  bin/talvor
  ${LIBDIR}/libyoxtel.so
  ${LIBDIR}/libyoxtel.so.1
  ${LIBDIR}/libyoxtel.so.1.0.0
  include/yoxtel.h)
if(GUI)
  list(APPEND expected bin/pennock bin/wistra
       share/applications/pennock.desktop share/applications/wistra.desktop)
  foreach(size 16 24 32 48 64 128)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/pennock.png
                         share/icons/hicolor/${size}x${size}/apps/wistra.png)
  endforeach()
endif()
foreach(file ${expected})
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# A program linking -lyoxtel records the name the library answers to.
execute_process(COMMAND readelf -d "${PREFIX}/${LIBDIR}/libyoxtel.so.1.0.0" OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "Library soname: \\[libyoxtel\\.so\\.1\\]")
  message(FATAL_ERROR "libyoxtel has no versioned soname:\n${dynamic}")
endif()

# Installed, the calculator still runs on its own.
execute_process(COMMAND "${PREFIX}/bin/talvor" "${SOURCE}/examples/gain_delay.txt" "${PREFIX}/report.txt"
                RESULT_VARIABLE result)
file(READ "${PREFIX}/report.txt" report)
if(NOT result EQUAL 0 OR NOT report MATCHES "^CORE_BUILD=")
  message(FATAL_ERROR "the installed talvor failed (${result}): ${report}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
