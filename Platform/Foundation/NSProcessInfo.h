#pragma once
// What the process knows of the system it runs on.

#include <string>

namespace tessel {

class NSProcessInfo {
public:
    // The system as a person names it: the distribution's name where /etc/os-release gives one,
    // then the kernel and its release ("Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64").
    static std::string operatingSystemVersionString();
};

}  // namespace tessel
