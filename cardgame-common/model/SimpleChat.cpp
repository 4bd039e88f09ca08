/*
 * Collects text messages from a match's event signal into a bounded list and converts that list to
 * and from a flat YAML sequence. New events and replaced lists both pass through trim, which drops
 * entries from the front, the oldest first.
 */
#include "model/SimpleChat.h"
#include "model/SpielerBasis.h"
#include <yaml-cpp/yaml.h>

namespace model {

SimpleChat::SimpleChat(GameEventSignal* signal, int seatCount) : seatCount(seatCount) {
    // The slot captures this; the scoped connection ends it when the chat is destroyed.
    if (signal)
        connection = signal->connect([this](const GameEvent* ev) { onGameEvent(ev); });
}

SimpleChat::~SimpleChat() = default;

void SimpleChat::onGameEvent(const GameEvent* ev) {
    auto* msg = dynamic_cast<const TextMessageGameEvent*>(ev);
    if (!msg)
        return;
    const SpielerBasis* s = msg->getSender();
    // A message without a sender passes and is filed under "App" below.
    if (s && (s->getSeat() < 0 || s->getSeat() >= seatCount))
        return;
    entries.emplace_back(s ? s->getName() : std::string("App"), msg->getText());
    trim();
}

void SimpleChat::setEntries(const std::vector<ChatEntry>& e) {
    entries = e;
    trim();
}

void SimpleChat::trim() {
    while (!entries.empty() && static_cast<int>(entries.size()) >= capacity)
        entries.erase(entries.begin());
}

std::vector<ChatEntry> SimpleChat::readEntries(const YAML::Node& node) {
    std::vector<ChatEntry> out;
    if (!node.IsSequence())
        return out;
    // Entries are read in pairs: five elements give two pairs and the fifth is ignored. A pair
    // with a non-scalar half is dropped whole, so later senders and texts stay matched.
    for (std::size_t i = 0; i + 1 < node.size(); i += 2) {
        YAML::Node a = node[i], b = node[i + 1];
        if (a.IsScalar() && b.IsScalar())
            out.emplace_back(a.Scalar(), b.Scalar());
    }
    return out;
}

void SimpleChat::readYaml(const YAML::Node& node) {
    entries = readEntries(node);
}

void SimpleChat::writeYaml(YAML::Node& node) const {
    for (const auto& e : entries) {
        node.push_back(e.getSender());
        node.push_back(e.getText());
    }
}

} // namespace model
