// The dispatcher's table: which handler a button name reaches.

#include "app/KnopfTabelle.h"
#include "gui/TovButton.h"

#include <gtest/gtest.h>

TEST(KnopfTabelle, NameThenFirstPrefixAndEveryDoubleIsListed) {
    app::KnopfTabelle tabelle;
    std::string lief;
    // Each handler writes its own tag into lief, so a call shows which registration was found.
    auto handler = [&lief](const char* was) { return [&lief, was](TovEngine::TovButton&) { lief = was; }; };
    tabelle.add("BUTTON_OK", handler("ok"));
    tabelle.add("BUTTON_OK", handler("zweites ok"));
    // A null handler does not count as an entry: BUTTON_LEER is expected to fall through to the
    // prefix BUTTON_.
    tabelle.add("BUTTON_LEER", nullptr);
    tabelle.addPrefix("BUTTON_RULE_", handler("regel"));
    tabelle.addPrefix("BUTTON_RULE_", handler("zweite regel"));
    // Prefixes are tried in the order they were added, not by length. BUTTON_RULE_12 reaches
    // "regel" because BUTTON_RULE_ came before BUTTON_; the other way round, the shorter prefix
    // would take it.
    tabelle.addPrefix("BUTTON_", handler("knopf"));
    // Added after the matching prefixes and still expected to win, since full names are looked up
    // first.
    tabelle.add("BUTTON_RULE_3", handler("regel 3"));

    struct Fall { const char* name; const char* handler; };
    const Fall faelle[] = {
        {"BUTTON_OK", "ok"},          {"BUTTON_RULE_3", "regel 3"}, {"BUTTON_RULE_12", "regel"},
        {"BUTTON_LEER", "knopf"},     {"BUTTON_", "knopf"},         {"WND_OK", nullptr},
        {"", nullptr},
    };
    TovEngine::TovButton button("BUTTON_X", TovEngine::TovButton::Push);
    for (const Fall& f : faelle) {
        const app::KnopfTabelle::Handler* h = tabelle.find(f.name);
        EXPECT_EQ(h != nullptr, f.handler != nullptr) << f.name;
        EXPECT_EQ(tabelle.has(f.name), f.handler != nullptr) << f.name;
        if (h && f.handler) {
            (*h)(button);
            EXPECT_EQ(lief, f.handler) << f.name;
        }
    }
    // Only the repeated full name is expected here; the repeated prefix BUTTON_RULE_ is not.
    EXPECT_EQ(tabelle.doppelt(), std::vector<std::string>{"BUTTON_OK"});
}
