# Installs a build into a scratch prefix and checks that it holds what a
# user's system needs: the programs, the library with its versioned name and
# header a C program builds against, and the windowed programs' desktop
# entries and icons.
#   cmake -DBUILD=<build> -DPREFIX=<scratch> -DLIBDIR=<lib> -DGUI=ON|OFF -DSOURCE=<sources>
#         -DCC=<C compiler> -DSANITIZE=ON|OFF -P check_install.cmake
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

# A C program built against the installed header alone links the installed
# library and calls into it: a handle it never made is refused, not used.
file(WRITE "${PREFIX}/use_yoxtel.c" [=[
#include <yoxtel.h>
#include <stdio.h>
int main(void) {
  int32_t result = DestroyUSB((void*)0);
  if (result != -1) { printf("DestroyUSB(NULL) answered %d\n", (int)result); return 1; }
  return 0;
}
]=])
set(c_flags -std=c99 -Wall -Werror)
if(SANITIZE)
  list(APPEND c_flags -fsanitize=address,undefined)
endif()
execute_process(COMMAND "${CC}" ${c_flags} -I "${PREFIX}/include" "${PREFIX}/use_yoxtel.c"
                        -L "${PREFIX}/${LIBDIR}" -lyoxtel -Wl,-rpath,${PREFIX}/${LIBDIR} -o "${PREFIX}/use_yoxtel"
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a C program does not build against the installed library:\n${errors}")
endif()
execute_process(COMMAND readelf -d "${PREFIX}/use_yoxtel" OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "Shared library: \\[libyoxtel\\.so\\.1\\]")
  message(FATAL_ERROR "the C program does not record libyoxtel.so.1:\n${dynamic}")
endif()
execute_process(COMMAND "${PREFIX}/use_yoxtel" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the C program failed (${result}): ${output}")
endif()

# Installed, the calculator still runs on its own.
execute_process(COMMAND "${PREFIX}/bin/talvor" "${SOURCE}/examples/gain_delay.txt" "${PREFIX}/report.txt"
                RESULT_VARIABLE result)
file(READ "${PREFIX}/report.txt" report)
if(NOT result EQUAL 0 OR NOT report MATCHES "^CORE_BUILD=")
  message(FATAL_ERROR "the installed talvor failed (${result}): ${report}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
