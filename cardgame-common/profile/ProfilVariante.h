#pragma once

namespace profile {

// The Doppelkopf and Skat programs share the settings records; Skat keeps an
// older, smaller key set with some other defaults.
enum class ProfilVariante { Doppelkopf, Skat };

} // namespace profile
