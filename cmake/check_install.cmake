# Installs a build as a user's system would take it, under the prefix
# /usr/local of a scratch root (DESTDIR), and checks that it holds what the
# system needs: the programs, the library with its versioned name and header
# that C and C++ programs build against, the windowed programs' desktop
# entries and icons, and with a vendor id the udev rule; and that the udev
# rule, for any vendor id, says what it must and goes where udev reads it.
#   cmake -DBUILD=<build> -DSCRATCH=<scratch> -DLIBDIR=<lib> -DGUI=ON|OFF -DSOURCE=<sources>
#         -DCC=<C compiler> -DCXX=<C++ compiler> -DSANITIZE=ON|OFF -DVENDOR=<USB vendor id>
#         -P check_install.cmake
file(REMOVE_RECURSE "${SCRATCH}")
# The root keeps what the install puts outside the prefix (the udev rule) out
# of the real /etc and /usr.
set(ENV{DESTDIR} "${SCRATCH}")
set(PREFIX "${SCRATCH}/usr/local")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix /usr/local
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

# A program built against the installed header alone, as C89 and as C++,
# links the installed library and calls into it: a handle it never made is
# refused, not used.
file(WRITE "${PREFIX}/use_yoxtel.c" [=[
#include <yoxtel.h>
#include <stdio.h>
int main(void) {
  int32_t result = DestroyUSB((void*)0);
  if (result != -1) { printf("DestroyUSB(NULL) answered %d\n", (int)result); return 1; }
  return 0;
}
]=])
set(sanitizers)
if(SANITIZE)
  set(sanitizers -fsanitize=address,undefined)
  # clang leaves the sanitizer runtimes out of a shared library, and links
  # only their C parts into a C program: it must ask for the C++ parts, which
  # the library's C++ code calls, and for the C++ library they stand on.
  execute_process(COMMAND "${CC}" --version OUTPUT_VARIABLE version)
  if(version MATCHES "clang")
    list(APPEND sanitizers -fsanitize-link-c++-runtime -lstdc++)
  endif()
endif()
set(languages c cxx)
set(c_command "${CC}" -std=c89)
set(cxx_command "${CXX}" -x c++)
foreach(language ${languages})
  set(program "${PREFIX}/use_yoxtel_${language}")
  execute_process(COMMAND ${${language}_command} -pedantic -Wall -Wextra -Werror ${sanitizers}
                          -I "${PREFIX}/include" "${PREFIX}/use_yoxtel.c"
                          -L "${PREFIX}/${LIBDIR}" -lyoxtel -Wl,-rpath,${PREFIX}/${LIBDIR} -o "${program}"
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "a ${language} program does not build against the installed library:\n${errors}")
  endif()
  execute_process(COMMAND readelf -d "${program}" OUTPUT_VARIABLE dynamic)
  if(NOT dynamic MATCHES "Shared library: \\[libyoxtel\\.so\\.1\\]")
    message(FATAL_ERROR "the ${language} program does not record libyoxtel.so.1:\n${dynamic}")
  endif()
  execute_process(COMMAND "${program}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${language} program failed (${result}): ${output}")
  endif()
endforeach()

# The udev rule: with a vendor id only, and it gives the device to the user at
# the machine.
file(GLOB_RECURSE rules "${SCRATCH}/*.rules")
math(EXPR vendor "${VENDOR}")
if(vendor EQUAL 0 AND rules)
  message(FATAL_ERROR "a udev rule installed without a vendor id: ${rules}")
endif()
if(NOT vendor EQUAL 0)
  if(NOT rules MATCHES "/60-yoxtel\\.rules$")
    message(FATAL_ERROR "no udev rule installed: ${rules}")
  endif()
  file(READ "${rules}" rule)
  if(NOT rule MATCHES "TAG\\+=\"uaccess\"")
    message(FATAL_ERROR "the udev rule gives the device to no user at the machine:\n${rule}")
  endif()
endif()

# The rule with a vendor id, whatever the build's, as the install writes and
# places it under either kind of prefix.
include("${SOURCE}/usbtransport/udev_rule.cmake")
set(cases
  "0x5A5A|/usr|usr/lib/udev/rules.d|5a5a"
  "165|/usr/local|etc/udev/rules.d|00a5")
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 case_vendor)
  list(GET fields 1 CMAKE_INSTALL_PREFIX)
  list(GET fields 2 dir)
  list(GET fields 3 hex)
  set(ENV{DESTDIR} "${SCRATCH}/rule")
  yoxtel_write_udev_rule("${SCRATCH}/60-yoxtel.rules" ${case_vendor})
  yoxtel_install_udev_rule("${SCRATCH}/60-yoxtel.rules" "")
  set(installed "${SCRATCH}/rule/${dir}/60-yoxtel.rules")
  if(NOT EXISTS "${installed}")
    message(FATAL_ERROR "vendor ${case_vendor}, prefix ${CMAKE_INSTALL_PREFIX}: the udev rule is not in ${dir}")
  endif()
  file(READ "${installed}" rule)
  set(line "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"${hex}\", ATTR{idProduct}==\"a000\", MODE=\"0660\", GROUP=\"plugdev\", TAG+=\"uaccess\"\n")
  string(FIND "${rule}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "vendor ${case_vendor}: the udev rule is not\n${line}but\n${rule}")
  endif()
  file(REMOVE_RECURSE "${SCRATCH}/rule")
endforeach()

# Installed, the calculator still runs on its own.
execute_process(COMMAND "${PREFIX}/bin/talvor" "${SOURCE}/examples/gain_delay.txt" "${PREFIX}/report.txt"
                RESULT_VARIABLE result)
file(READ "${PREFIX}/report.txt" report)
if(NOT result EQUAL 0 OR NOT report MATCHES "^CORE_BUILD=")
  message(FATAL_ERROR "the installed talvor failed (${result}): ${report}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
