/*
 * Copies each IPv4 entry of the system's interface address list into a vector the caller owns,
 * with address and netmask in host byte order, then frees the list.
 */
#include "platform/local_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

std::vector<LocalInterface> ListLocalInterfaces() {
  std::vector<LocalInterface> result;
  struct ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return result;
  for (struct ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    LocalInterface item;
    item.name = entry->ifa_name ? entry->ifa_name : "";
    item.address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
    if (entry->ifa_netmask && entry->ifa_netmask->sa_family == AF_INET) {
      item.netmask =
          ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
    }
    item.up = (entry->ifa_flags & IFF_UP) != 0;
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    result.push_back(std::move(item));
  }
  ::freeifaddrs(list);
  return result;
}
