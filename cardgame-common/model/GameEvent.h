// Messages from a match to the views and the chat.
#pragma once
#include <boost/signals2/signal.hpp>
#include <string>

namespace model {

class SpielerBasis;

class GameEvent {
public:
    virtual ~GameEvent() = default;
    // lets listeners tell event kinds apart by a dynamic type test
    virtual void dummy() const {}
};

class TextMessageGameEvent : public GameEvent {
public:
    TextMessageGameEvent(double anzeigeDauer, const SpielerBasis* sender, std::string text, bool offen)
        : text(std::move(text)), anzeigeDauer(anzeigeDauer), sender(sender), offen(offen) {}

    std::string getText() const { return text; }
    double getAnzeigeDauer() const { return anzeigeDauer; }
    const SpielerBasis* getSender() const { return sender; }
    bool isOffen() const { return offen; }

private:
    std::string text;
    double anzeigeDauer;
    const SpielerBasis* sender;
    bool offen;
};

// The match's game-event signal; the sender deletes the event once the emit returns.
using GameEventSignal = boost::signals2::signal<void(const GameEvent*)>;

// Builds the event, emits it and destroys it.
void sendeTextNachricht(GameEventSignal& signal, double anzeigeDauer, const SpielerBasis* sender,
                        const std::string& text, bool offen);

} // namespace model
