#pragma once
// Where the program finds the relay server: RELAY_ADDRESS and RELAY_PORT in
// config.cfg's API_PARAMS. The program's UserGlobals read and write them
// beside LANG.

#include "RelayTransport.h"

#include <string>

namespace Velkor {

class XMLNode;

struct RelaySettings {
    std::string address = "127.0.0.1";
    int port = relay::kDefaultRelayPort;

    // A value that is no dotted IPv4 address or no port keeps the default (logged).
    void read(const XMLNode& apiParams);
    void write(XMLNode& apiParams) const;
};

} // namespace Velkor
