/*
 * Reads the relay's address and port from XML attributes and writes them back. The two are judged
 * apart, and a field is assigned only after its text has passed, so a bad or missing value leaves
 * what the field held.
 */
#include "RelaySettings.h"

#include "Logger.h"
#include "XMLNode.h"

#include <arpa/inet.h>

#include <algorithm>

namespace Velkor {

void RelaySettings::read(const XMLNode& apiParams) {
    if (const XMLAttribute* value = apiParams.findAttribute(L"RELAY_ADDRESS")) {
        const std::wstring& wide = value->getValue();
        std::string text;
        // Fifteen characters is the longest dotted form, 255.255.255.255. Allowing just digits and
        // dots makes the copy to char lossless; inet_pton then judges the form.
        if (wide.size() <= 15 && std::all_of(wide.begin(), wide.end(), [](wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'.'; }))
            text.assign(wide.begin(), wide.end());
        in_addr parsed{};
        if (!text.empty() && inet_pton(AF_INET, text.c_str(), &parsed) == 1) address = text;
        else logWarning(L"RELAY_ADDRESS is no IPv4 address; the default is kept.");
    }
    if (const XMLAttribute* value = apiParams.findAttribute(L"RELAY_PORT")) {
        const std::wstring& wide = value->getValue();
        int number = 0;
        bool ok = !wide.empty() && wide.size() <= 5;
        // At most five digits are summed, so the number cannot overflow.
        for (size_t i = 0; ok && i < wide.size(); ++i) {
            if (wide[i] < L'0' || wide[i] > L'9') ok = false;
            else number = number * 10 + (wide[i] - L'0');
        }
        // 70000 passes the digit check and is refused here; 00080 counts as 80.
        if (ok && number >= 1 && number <= 65535) port = number;
        else logWarning(L"RELAY_PORT is no port number; the default is kept.");
    }
}

void RelaySettings::write(XMLNode& apiParams) const {
    apiParams.addAttribute(new XMLAttribute(L"RELAY_ADDRESS", std::wstring(address.begin(), address.end())));
    apiParams.addAttribute(new XMLAttribute(L"RELAY_PORT", port));
}

} // namespace Velkor
