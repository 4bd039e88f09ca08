/*
 * Emits a text message through a signal; the event is a local, so slots must not keep its pointer.
 */
#include "model/GameEvent.h"

namespace model {

void sendeTextNachricht(GameEventSignal& signal, double anzeigeDauer, const SpielerBasis* sender,
                        const std::string& text, bool offen) {
    TextMessageGameEvent ev(anzeigeDauer, sender, text, offen);
    signal(&ev);
}

} // namespace model
