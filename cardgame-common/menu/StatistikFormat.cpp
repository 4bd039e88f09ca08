/*
 * Turns playing time and player figures into the statistics screen's text. One helper packs the
 * name and ten figures into the argument list, and both the format check and the real formatting
 * use it, so a format that passes the check is tested against the same argument kinds it later
 * receives.
 */
#include "menu/StatistikFormat.h"

#include "TextFormat.h"

#include <SDL_log.h>

#include <cmath>
#include <vector>

namespace menu {

namespace {

std::vector<textformat::Arg> werte(const std::string& name, const StatistikZahlen& zahlen)
{
    std::vector<textformat::Arg> args;
    args.reserve(1 + zahlen.size());
    args.emplace_back(name);
    for (int32_t z : zahlen)
        args.emplace_back(z);
    return args;
}

std::string cutUtf8(std::string s, size_t max)
{
    // Returning here guarantees that s[max] below exists.
    if (s.size() <= max)
        return s;
    size_t n = max;
    // Bytes of the form 10xxxxxx continue a character, so the cut backs up to a lead byte. With 61
    // C3 A4 and max 2, s[2] is A4, n drops to 1 and only 61 stays.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    s.resize(n);
    return s;
}

} // namespace

Spielzeit spielzeit(double sek)
{
    if (!std::isfinite(sek) || sek < 0)
        sek = 0;
    // The cap keeps the integer conversion defined and the hours within int32_t; infinity was
    // already turned into 0 above.
    if (sek > 2.0e9)
        sek = 2.0e9;
    const int64_t t = int64_t(sek);
    Spielzeit z;
    // 3725.9 becomes t = 3725, giving 1 hour, 62 - 60 = 2 minutes and 3725 - 62 * 60 = 5 seconds.
    z.stunden = int32_t(t / 3600);
    z.minuten = int32_t(t / 60 - int64_t(z.stunden) * 60);
    z.sekunden = int32_t(t - (int64_t(z.stunden) * 60 + z.minuten) * 60);
    return z;
}

bool isStatistikFormat(const std::string& format)
{
    const std::vector<textformat::Arg> args = werte({}, {});
    return textformat::mismatch(format, args).empty();
}

std::string formatStatistik(const std::string& format, const std::string& eingebaut, const std::string& name,
                            const StatistikZahlen& zahlen)
{
    const std::vector<textformat::Arg> args = werte(name, zahlen);
    std::optional<std::string> text = textformat::format(format, args);
    if (!text) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "statistics: the language table's TEXT_STATISTIK_INHALT does not take a name and ten "
                     "figures (%s); using the built-in layout",
                     textformat::mismatch(format, args).c_str());
        // If the built-in layout fails too, text stays unset and the result is an empty string.
        text = textformat::format(eingebaut, args);
    }
    return cutUtf8(text.value_or(std::string()), kStatistikMaxLaenge);
}

} // namespace menu
