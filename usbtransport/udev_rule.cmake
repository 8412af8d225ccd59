# The udev rule that lets a user without root open the devices libyoxtel
# talks to, and where it goes. Used by this folder's build, which writes the
# rule, by the install, which places it, and by the install check.

# Writes the rule for the devices with this vendor id (a number, 0x... or
# decimal) and the product id the library matches, read from
# usb_transfer_map.h so that the rule cannot part from the code.
function(yoxtel_write_udev_rule file vendor)
  set(header ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/usb_transfer_map.h)
  file(STRINGS ${header} line REGEX "kProductId = 0x")
  if(NOT line MATCHES "kProductId = (0x[0-9A-Fa-f]+)")
    message(FATAL_ERROR "${header} holds no 'kProductId = 0x...'")
  endif()
  set(product ${CMAKE_MATCH_1})
  # udev compares the attributes as text: four lower-case hexadecimal digits
  # (0x1xxxx keeps the leading zeros).
  foreach(id vendor product)
    math(EXPR ${id} "${${id}} + 0x10000" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${${id}}" 3 4 ${id})
    string(TOLOWER "${${id}}" ${id})
  endforeach()
  # The uaccess tag gives the device to the user logged in at the machine,
  # wherever systemd-logind runs; it is acted on by 73-seat-late.rules, so
  # this rule's number must stay below 73. The group serves headless use,
  # with no one at the machine: plugdev exists on Debian and its
  # derivatives, and elsewhere udev passes over it.
  file(WRITE ${file}
    "# Lets the user at the machine, and the plugdev group, open the devices libyoxtel talks to.\n"
    "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"${vendor}\", ATTR{idProduct}==\"${product}\", "
    "MODE=\"0660\", GROUP=\"plugdev\", TAG+=\"uaccess\"\n")
endfunction()

# Installs the written rule, at install time (CMAKE_INSTALL_PREFIX is the
# install's prefix; DESTDIR is honoured). dir: relative to the prefix, or
# absolute; empty: where udev reads it, /usr/lib/udev/rules.d under the
# prefix /usr (a distribution's package), /etc/udev/rules.d under any other
# (the administrator's own rules: udev reads no rules under /usr/local).
function(yoxtel_install_udev_rule file dir)
  if(dir STREQUAL "")
    if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/*$")
      set(dir /usr/lib/udev/rules.d)
    else()
      set(dir /etc/udev/rules.d)
    endif()
  elseif(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  file(INSTALL DESTINATION "${dir}" TYPE FILE FILES "${file}")
  # file(INSTALL) notes the file in the install's manifest, which would
  # otherwise stay in this function's scope.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
