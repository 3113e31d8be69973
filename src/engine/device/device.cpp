/*
 * Vets web addresses and works out from the operating system's interface list whether the machine
 * has a network. isWebAddress runs its tests in turn and stops at the first that fails, reporting
 * that reason. networkInterfaces folds the system's list into one entry per interface name, and
 * reachabilityOf reduces such a list to a single answer. Nothing is kept between calls.
 */
#include "engine/device/device.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#ifndef PAWPARADE_VERSION
#error "PAWPARADE_VERSION comes from the build (the CMake project version)"
#endif

namespace engine {

std::string_view reachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

std::string_view appVersion() { return PAWPARADE_VERSION; }

bool isWebAddress(std::string_view url, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (url.size() > 2048) return refuse("longer than 2048 characters");
  std::string lower(url.substr(0, 8));
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::size_t rest = 0;
  if (lower.rfind("https://", 0) == 0) rest = 8;
  else if (lower.rfind("http://", 0) == 0) rest = 7;
  else return refuse("only http and https addresses are opened");
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7f) return refuse("contains a space, a control character or a non-ASCII character");
    // strchr would also match a zero byte, as its string's terminator, but the line above has
    // already refused that.
    if (std::strchr("\"<>\\^`{|}", c)) return refuse(std::string("contains the character ") + static_cast<char>(c));
  }
  std::string_view host = url.substr(rest);
  host = host.substr(0, host.find_first_of("/?#"));
  if (auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  if (host.empty() || host.front() == ':') return refuse("has no host");
  return true;
}

std::vector<NetworkInterface> networkInterfaces() {
  std::vector<NetworkInterface> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    // The system lists an interface once for each address, so a repeated name updates its existing
    // entry; the flags come from the first one seen.
    auto it = std::find_if(out.begin(), out.end(), [&](const NetworkInterface& n) { return n.name == a->ifa_name; });
    if (it == out.end()) {
      out.push_back({a->ifa_name, (a->ifa_flags & IFF_UP) != 0, (a->ifa_flags & IFF_RUNNING) != 0,
                     (a->ifa_flags & IFF_LOOPBACK) != 0, false});
      it = out.end() - 1;
    }
    if (!a->ifa_addr) continue;
    if (a->ifa_addr->sa_family == AF_INET) {
      auto addr = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
      bool linkLocal = (addr >> 16) == 0xA9FE;  // 169.254/16
      bool loop = (addr >> 24) == 127;
      if (!linkLocal && !loop) it->hasRoutableAddress = true;
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      const auto& addr = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr;
      if (!IN6_IS_ADDR_LINKLOCAL(&addr) && !IN6_IS_ADDR_LOOPBACK(&addr)) it->hasRoutableAddress = true;
    }
  }
  freeifaddrs(list);
  return out;
}

NetworkReachability reachabilityOf(const std::vector<NetworkInterface>& interfaces) {
  // One interface must meet all four conditions itself; an empty list, which a failed getifaddrs
  // also gives, means NotReachable.
  for (const auto& n : interfaces)
    if (n.up && n.running && !n.loopback && n.hasRoutableAddress) return NetworkReachability::ReachableViaLocalAreaNetwork;
  return NetworkReachability::NotReachable;
}

}  // namespace engine
