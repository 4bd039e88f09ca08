// The last text messages of a match with their senders.
#pragma once
#include "model/GameEvent.h"
#include "model/Verweis.h"
#include <boost/signals2/connection.hpp>
#include <string>
#include <vector>

namespace YAML { class Node; }

namespace model {

class ChatEntry {
public:
    ChatEntry(std::string sender, std::string text) : sender(std::move(sender)), text(std::move(text)) {}
    std::string getSender() const { return sender; }
    std::string getText() const { return text; }
    bool operator==(const ChatEntry& o) const { return sender == o.sender && text == o.text; }

private:
    std::string sender;
    std::string text;
};

class SimpleChat {
public:
    // seatCount: senders whose seat lies outside 0..seatCount-1 are ignored
    explicit SimpleChat(GameEventSignal* signal = nullptr, int seatCount = 4);
    ~SimpleChat();
    SimpleChat(const SimpleChat&) = delete;
    SimpleChat& operator=(const SimpleChat&) = delete;

    void onGameEvent(const GameEvent* ev);
    void setEntries(const std::vector<ChatEntry>& e);
    const std::vector<ChatEntry>& getEntries() const { return entries; }
    int getCapacity() const { return capacity; }

    // flat sequence: sender, text, sender, text, ...
    void readYaml(const YAML::Node& node);
    void writeYaml(YAML::Node& node) const;
    static std::vector<ChatEntry> readEntries(const YAML::Node& node);

    // Views hold the chat through a Verweis.
    const Lebenszeichen& lebenszeichen() const { return zeichen; }

private:
    void trim();

    int capacity = 30;
    int seatCount;
    std::vector<ChatEntry> entries;
    boost::signals2::scoped_connection connection;
    Lebenszeichen zeichen;
};

} // namespace model
