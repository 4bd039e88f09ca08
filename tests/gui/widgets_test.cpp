// Buttons, radio groups, frame buttons, scroll view, input labels and slider, driven by
// SDL events through the application's event pump.

#include "gui_fixture.h"

#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovScrollView.h"
#include "gui/TovSlider.h"
#include "gui/TovUtf8.h"

#include <cmath>

using namespace guitest;

namespace {

// A grey version of the plain design over the same rectangle, so a change of state alters only the
// look and not the area that takes clicks.
TovWindowDesign pressedDesign(const TovRect& r) {
    TovWindowDesign d = design(r.left, r.top, r.right, r.bottom);
    d.colour = TovColor(0.5, 0.5, 0.5);
    return d;
}

// Returns the pointer it was given, so a button can be created and equipped in one expression. The
// template keeps the caller's type, which lets a TovFrameButton come back as one. The pressed
// designs come in both variants, as tests read the design name while a button is down.
template <class B> B* makeButton(B* b, const TovRect& r) {
    addStandardDesigns(b, r);
    b->addDesign(pressedDesign(r), "pressed");
    b->addDesign(pressedDesign(r), "pressed_hori");
    return b;
}

// One menu holding every widget kind; SDL events reach it through the application.
class WidgetScene : public ::testing::Test {
protected:
    // The order matters: the harness is built from the application and the clock, so both must
    // exist first. Widgets hang below one root window and take their rectangles as fractions of
    // their parent.
    void SetUp() override {
        clock = std::make_unique<TovTest::FakeClock>();
        app = std::make_unique<GuiApp>();
        harness = std::make_unique<TovTest::TestHarness>(*app, clock.get());
        mm = app->getMenuManager();
        auto* menu = new TovMenu("MENU_A");
        mm->addMenu(menu);
        root = new TovWindow("WND_A");
        addStandardDesigns(root, TovRect(0, 0, 1, 1));
        menu->bindRootWindow(root);

        push = makeButton(new TovButton("BUTTON_PUSH", TovButton::Push), TovRect(0.0f, 0.0f, 0.2f, 0.1f));
        toggle = makeButton(new TovButton("TOGGLEBUTTON_T", TovButton::Toggle), TovRect(0.2f, 0.0f, 0.4f, 0.1f));
        radio1 = makeButton(new TovButton("RADIOBUTTON_1", TovButton::Radio), TovRect(0.4f, 0.0f, 0.5f, 0.1f));
        radio2 = makeButton(new TovButton("RADIOBUTTON_2", TovButton::Radio), TovRect(0.5f, 0.0f, 0.6f, 0.1f));
        frame = makeButton(new TovFrameButton("BUTTON_FRAME", 0.1, 0.1, 0.25, 0.25), TovRect(0.6f, 0.0f, 0.8f, 0.1f));
        // The cast is needed because a braced list must hold a single pointer type, and frame is
        // declared as a TovFrameButton*.
        for (TovButton* b : {push, toggle, radio1, radio2, static_cast<TovButton*>(frame)}) {
            root->addChild(b);
            b->clicked.connect([this](TovButton& bb) { clicks.push_back(bb.name()); });
        }
        // The link is made in both directions: the group knows its buttons and each button knows
        // its group.
        group.addButton(radio1);
        group.addButton(radio2);
        radio1->setRadioGroup(&group);
        radio2->setRadioGroup(&group);

        scroll = new TovScrollView("SCROLLVIEW");
        addStandardDesigns(scroll, TovRect(0.5f, 0.5f, 1.0f, 1.0f));
        content = new TovWindow("SCROLL_CONTENT");
        // The content is three times as tall as the view, so its top can run from 0 (start
        // visible) to -2 (end visible), in view heights.
        addStandardDesigns(content, TovRect(0, 0, 1, 3));
        scroll->addChild(content);
        // A tenth of the content is 0.3 of the view. With the view covering screen heights 0.5 to
        // 1.0, the unscrolled button spans 0.5 to 0.65.
        inner = makeButton(new TovButton("BUTTON_IN_SCROLL", TovButton::Push), TovRect(0.f, 0.f, 1.f, 0.1f));
        inner->clicked.connect([this](TovButton& bb) { clicks.push_back(bb.name()); });
        content->addChild(inner);
        // rows of a tenth of the view each below it, down to the content's end
        for (int row = 3; row < 30; ++row) {
            auto* w = new TovWindow("SCROLL_ROW" + std::to_string(row));
            addStandardDesigns(w, TovRect(0.f, float(row) / 30.f, 1.f, float(row + 1) / 30.f));
            content->addChild(w);
        }
        root->addChild(scroll);

        name = new TovInputLabel("INPUTLABEL_NAME", "", "");
        addStandardDesigns(name, TovRect(0.0f, 0.2f, 0.4f, 0.3f));
        other = new TovInputLabel("INPUTLABEL_OTHER", "", "");
        addStandardDesigns(other, TovRect(0.0f, 0.3f, 0.4f, 0.4f));
        root->addChild(name);
        root->addChild(other);

        slider = new TovSlider("SLIDER_VOL");
        addStandardDesigns(slider, TovRect(0.0f, 0.5f, 0.4f, 0.6f));
        root->addChild(slider);

        // The menu is switched in and one frame is run, so every test body starts with the menu in
        // place.
        mm->switchToMenu(false, "MENU_A");
        harness->frame();
    }
    // Takes things down in reverse order of creation: the harness was given the application and
    // the clock, so it has to finish and go before either of them.
    void TearDown() override {
        harness->finish();
        harness.reset();
        app.reset();
        clock.reset();
    }
    // Pixel position of a point given in screen fractions.
    int px(double f) { return int(std::lround(f * 800)); }
    // Rounds instead of truncating, so a product that lands just below a whole number does not
    // lose a pixel. The scale assumes an 800 by 600 window. Differences work too: py(0.1) is 60
    // pixels.
    int py(double f) { return int(std::lround(f * 600)); }
    // Input is queued first and the frame then processes it, so a test can check the result right
    // after the call.
    void clickAt(double fx, double fy) {
        harness->click(px(fx), py(fy));
        harness->frame();
    }
    void typeKey(SDL_Scancode sc, SDL_Keycode kc) {
        harness->tapKey(sc, kc);
        harness->frame();
    }
    // A key as SDL delivers it while text input runs: down, the typed text, up.
    void typeText(SDL_Scancode sc, SDL_Keycode kc, const char* utf8) {
        // The order down, text, up is the point of this helper: the label must take the character
        // from the text event and ignore the release that follows it.
        harness->key(sc, kc, true);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(app->getWindow());
        // Bounded copy: text longer than the event's fixed buffer is cut, and the result is always
        // terminated.
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        harness->pushEvent(e);
        harness->key(sc, kc, false);
        harness->frame();
    }

    std::unique_ptr<TovTest::FakeClock> clock;
    std::unique_ptr<GuiApp> app;
    std::unique_ptr<TovTest::TestHarness> harness;
    TovMenuManager* mm = nullptr;
    TovWindow* root = nullptr;
    TovButton *push = nullptr, *toggle = nullptr, *radio1 = nullptr, *radio2 = nullptr, *inner = nullptr;
    TovFrameButton* frame = nullptr;
    // Owned by the fixture while the radio buttons keep its address. It outlives them because
    // TearDown destroys the application before the fixture's members go.
    TovRadioGroup group;
    TovScrollView* scroll = nullptr;
    TovWindow* content = nullptr;
    TovInputLabel *name = nullptr, *other = nullptr;
    TovSlider* slider = nullptr;
    // Names of clicked buttons in order of arrival, which lets tests check both who was clicked
    // and how often.
    std::vector<std::string> clicks;
};

} // namespace

TEST_F(WidgetScene, ButtonClickCancelToggleRadioFrameAndHold) {
    clickAt(0.1, 0.05);
    EXPECT_EQ(clicks, (std::vector<std::string>{"BUTTON_PUSH"}));
    EXPECT_FALSE(push->checked);
    EXPECT_EQ(push->getDesignName(), "normal");
    // The click point is relative to the button: screen x 0.1 on a button from 0 to 0.2 gives 0.5.
    EXPECT_NEAR(push->getClickPoint().x, 0.5, 0.01);

    // press inside, leave, release outside: "pressed" while held, "normal" on leaving, no click
    harness->mouseMove(px(0.1), py(0.05));
    harness->mouseButton(px(0.1), py(0.05), true);
    harness->frame();
    EXPECT_EQ(push->getDesignName(), "pressed");
    harness->mouseMove(px(0.1), py(0.4));
    harness->frame();
    EXPECT_EQ(push->getDesignName(), "normal");
    harness->mouseButton(px(0.1), py(0.4), false);
    harness->frame();
    // the right button does nothing
    harness->click(px(0.1), py(0.05), SDL_BUTTON_RIGHT);
    harness->frame();
    // Still the single click from the start, so neither the abandoned press nor the right button
    // added one.
    EXPECT_EQ(clicks.size(), 1u);

    clicks.clear();
    clickAt(0.3, 0.05);
    EXPECT_TRUE(toggle->checked);
    // A checked toggle keeps the pressed design after the release, unlike the push button, which
    // falls back to normal.
    EXPECT_EQ(toggle->getDesignName(), "pressed");
    clickAt(0.3, 0.05);
    EXPECT_FALSE(toggle->checked);

    std::vector<std::string> selections;
    group.selectionChanged.connect([&](const TovButton& b) { selections.push_back(b.name()); });
    clickAt(0.45, 0.05);
    clickAt(0.55, 0.05);
    clickAt(0.55, 0.05); // selecting the selected one again: no signal
    EXPECT_FALSE(radio1->checked);
    EXPECT_TRUE(radio2->checked);
    EXPECT_EQ(selections, (std::vector<std::string>{"RADIOBUTTON_1", "RADIOBUTTON_2"}));

    clickAt(0.7, 0.05);
    EXPECT_EQ(clicks.back(), "BUTTON_FRAME");
    // Two toggle clicks, three radio clicks and one frame click. Clicking the selected radio
    // button again still emits clicked, although the group stays silent.
    EXPECT_EQ(clicks.size(), 6u);

    // held: first after 300 ms, then every frame until the release
    int held = 0;
    push->held.connect([&](TovButton&, double) { ++held; });
    harness->mouseMove(px(0.1), py(0.05));
    harness->mouseButton(px(0.1), py(0.05), true);
    // Ten frames of 20 ms make 200 ms, short of the 300 ms delay. The next ten reach 400 ms, which
    // leaves room for about five signals; the check asks for three so that it does not hang on the
    // exact frame.
    harness->frames(10, 20);
    EXPECT_EQ(held, 0);
    harness->frames(10, 20);
    EXPECT_GE(held, 3);
    harness->mouseButton(px(0.1), py(0.05), false);
    harness->frame();
    const int after = held;
    harness->frames(5);
    EXPECT_EQ(held, after);
}

TEST_F(WidgetScene, ScrollViewWheelDragAndClickThrough) {
    auto top = [&] { return content->relativeRect().top; };
    harness->mouseMove(px(0.75), py(0.75));
    // Each notch moves a tenth of the view, so 25 notches ask for 2.5 view heights and the
    // position must stop at the limit of -2.
    for (int i = 0; i < 25; ++i)
        harness->wheel(-1); // towards the user
    harness->frame();
    EXPECT_FLOAT_EQ(top(), -2.f);
    // The offset has to be in this design's rectangle as well as in the current position, or a
    // change of design would carry the old position.
    EXPECT_FLOAT_EQ(content->findDesign("normal_hori")->rect.top, -2.f);
    harness->wheel(1);
    harness->frame();
    EXPECT_NEAR(top(), -1.9f, 1e-5);

    // dragging down by 0.2 of the view moves the content down by 0.2; a click at the end does not click
    harness->mouseMove(px(0.75), py(0.6));
    harness->mouseButton(px(0.75), py(0.6), true);
    harness->frame();
    // The last two arguments are the relative movement: 60 pixels down in a view 300 pixels tall
    // is 0.2, taking the top from -1.9 to -1.7.
    harness->mouseMove(px(0.75), py(0.7), 0, py(0.1));
    harness->frame();
    EXPECT_NEAR(top(), -1.7f, 1e-5);
    harness->mouseButton(px(0.75), py(0.7), false);
    harness->frame();
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(scroll->isDragging());

    // scrolled back to the top, a press and release without movement reaches the inner button
    for (int i = 0; i < 25; ++i)
        harness->wheel(1);
    harness->frame();
    EXPECT_FLOAT_EQ(top(), 0.f);
    clickAt(0.75, 0.51);
    EXPECT_EQ(clicks, (std::vector<std::string>{"BUTTON_IN_SCROLL"}));

    // Placing the children anew moves the content to its end, where its bottom meets the view's
    // bottom: 1 - 3 = -2.
    scroll->placeChildren();
    EXPECT_FLOAT_EQ(top(), -2.f);
}

TEST_F(WidgetScene, HiddenOrTransparentScrollViewTakesNoInput) {
    auto top = [&] { return content->relativeRect().top; };
    // the wheel outside the view leaves it alone
    harness->mouseMove(px(0.1), py(0.1));
    // The content is at the top and could still move towards -0.1, so an unchanged position shows
    // that the notch was ignored.
    harness->wheel(-1);
    harness->frame();
    EXPECT_FLOAT_EQ(top(), 0.f);

    for (int hideHow = 0; hideHow < 2; ++hideHow) {
        SCOPED_TRACE(hideHow == 0 ? "invisible" : "fully transparent");
        if (hideHow == 0)
            scroll->visible.setNow(0.0);
        else
            scroll->opacity.setNow(0.0);
        harness->mouseMove(px(0.75), py(0.75));
        harness->wheel(-1);
        harness->mouseButton(px(0.75), py(0.6), true);
        harness->frame();
        EXPECT_FALSE(scroll->isDragging());
        harness->mouseButton(px(0.75), py(0.6), false);
        harness->frame();
        EXPECT_FLOAT_EQ(top(), 0.f);
        clickAt(0.75, 0.51);
        EXPECT_TRUE(clicks.empty());
        // Both values are restored whichever one was changed, so the second pass tests
        // transparency alone on a visible view.
        scroll->visible.setNow(1.0);
        scroll->opacity.setNow(1.0);
    }
}

TEST_F(WidgetScene, InputLabelEditing) {
    std::vector<std::string> events;
    name->focusGained.connect([&](TovInputLabel& l) { events.push_back("gained " + l.name()); });
    name->focusLost.connect([&](TovInputLabel& l) { events.push_back("lost " + l.name()); });
    other->focusGained.connect([&](TovInputLabel& l) { events.push_back("gained " + l.name()); });
    int changes = 0;
    name->changed.connect([&](TovInputLabel&) { ++changes; });

    clickAt(0.2, 0.25);
    ASSERT_TRUE(name->focused);
    // Focus is kept in three places that must agree: the label's flag, the menu manager's pointer
    // and SDL's text input state.
    EXPECT_EQ(mm->focusedLabel, name);
    EXPECT_TRUE(SDL_IsTextInputActive());

    typeKey(SDL_SCANCODE_A, SDLK_a);
    harness->key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    typeKey(SDL_SCANCODE_B, SDLK_b);
    harness->key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
    typeKey(SDL_SCANCODE_C, SDLK_c);
    typeKey(SDL_SCANCODE_D, SDLK_d);
    EXPECT_EQ(name->getText(), "aBcd");
    typeKey(SDL_SCANCODE_LEFT, SDLK_LEFT);
    typeKey(SDL_SCANCODE_LEFT, SDLK_LEFT);
    typeKey(SDL_SCANCODE_X, SDLK_x);
    EXPECT_EQ(name->getText(), "aBxcd");
    // The cursor goes from 4 back to 2 with the two left keys, then to 3 behind the inserted x.
    EXPECT_EQ(name->getCursor(), 3);
    typeKey(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    EXPECT_EQ(name->getText(), "aBcd");
    // Cursor moves count as changes too: four letters, two left keys, the x and the backspace make
    // eight. The shift key adds none.
    EXPECT_EQ(changes, 8);

    // the cursor and backspace step over whole characters: a name never becomes broken UTF-8
    name->setText("J\xC3\xBCrgen");
    // The cursor is a byte offset. The text has six characters in seven bytes and setText leaves
    // the cursor at 7, so four steps left reach 3, just behind the two-byte character.
    for (int i = 0; i < 4; ++i)
        typeKey(SDL_SCANCODE_LEFT, SDLK_LEFT);
    EXPECT_EQ(name->getCursor(), 3);
    typeKey(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    EXPECT_EQ(name->getText(), "Jrgen");
    EXPECT_EQ(name->getCursor(), 1);
    // umlauts come as SDL text input; the key releases that follow type nothing twice
    typeText(SDL_SCANCODE_LEFTBRACKET, 0xFC, "\xC3\xBC");
    EXPECT_EQ(name->getText(), "J\xC3\xBCrgen");
    typeText(SDL_SCANCODE_X, SDLK_x, "x");
    EXPECT_EQ(name->getText(), "J\xC3\xBCxrgen");
    // The call returns true even though nothing is inserted: a focused label consumes the text
    // event whatever it keeps of it.
    EXPECT_TRUE(mm->handleTextInput("\x01\xFF")); // control and broken bytes are dropped
    EXPECT_EQ(name->getText(), "J\xC3\xBCxrgen");
    EXPECT_TRUE(utf8::isValid(name->getText()));

    // the limit counts characters: maximum length 6 holds five
    name->maxLength = 6;
    name->setText("J\xC3\xBCrgenbach");
    // Five characters but six bytes, so a limit counted in bytes would have cut one letter
    // earlier.
    EXPECT_EQ(name->getText(), "J\xC3\xBCrge");
    EXPECT_TRUE(mm->handleTextInput("\xC3\xA4"));
    EXPECT_EQ(name->getText(), "J\xC3\xBCrge");
    // A space is let in where a letter was just refused, and takes the text to six characters.
    EXPECT_TRUE(mm->handleTextInput(" "));
    EXPECT_EQ(name->getText(), "J\xC3\xBCrge ");

    // a click on the other field moves the focus; text input stays on
    events.clear();
    clickAt(0.2, 0.35);
    // The old field reports its loss before the new one reports its gain.
    EXPECT_EQ(events, (std::vector<std::string>{"lost INPUTLABEL_NAME", "gained INPUTLABEL_OTHER"}));
    EXPECT_EQ(mm->focusedLabel, other);
    EXPECT_TRUE(SDL_IsTextInputActive());
    typeKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_EQ(mm->focusedLabel, nullptr);
    EXPECT_FALSE(other->focused);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST(InputLabel, LimitsPasswordAndPlaceholder) {
    TovInputLabel l("INPUTLABEL_X", "", "TEXT_PLACEHOLDER");
    EXPECT_TRUE(l.isPlaceholderShown());
    EXPECT_EQ(l.getKey(), "TEXT_PLACEHOLDER");
    l.maxLength = 8;
    l.setText("abcdefghij");
    EXPECT_EQ(l.getText(), "abcdefg");
    l.focused = true;
    TovKeyState ks;
    const TovRect screen(0, 0, 800, 600);
    // The second value is 0 for a release and 1 for a press; typing happens on the release.
    // Returning false leaves the key to other handlers.
    EXPECT_FALSE(l.handleKeyEvent(TovKeyEvent{TOVKEY_A, 0}, ks, screen)); // full: letters pass on
    EXPECT_TRUE(l.handleKeyEvent(TovKeyEvent{TOVKEY_SPACE, 0}, ks, screen)); // a space still goes in
    EXPECT_EQ(l.getText(), "abcdefg ");
    EXPECT_FALSE(l.handleKeyEvent(TovKeyEvent{TOVKEY_A, 1}, ks, screen)); // presses type nothing
    l.setText("");
    // Backspace on an empty text must leave the cursor at 0 and not step below it.
    l.handleKeyEvent(TovKeyEvent{TOVKEY_BACKSPACE, 0}, ks, screen);
    EXPECT_EQ(l.getCursor(), 0);
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the escape before them.
    l.setText("\xC3\xBC" "ab");
    l.setPassword(true);
    EXPECT_EQ(l.getText(), "\xC3\xBC" "ab");
    // The mask has one asterisk per character, not per byte: the four stored bytes are three
    // characters.
    EXPECT_EQ(l.text.size(), 4u); // three asterisks and the cursor character
    EXPECT_EQ(l.text.substr(0, 3), "***");
}

TEST_F(WidgetScene, SliderSnappingButtonsDragAndLabel) {
    struct Case {
        double in, out;
    };
    // 0.97 snaps to the step at 0.95, 1.2 and -0.3 are clamped to the ends of the range, and 0.8
    // already lies on a step and must not move.
    for (const Case& c : {Case{0.97, 0.95}, Case{1.2, 1.0}, Case{-0.3, 0.0}, Case{0.8, 0.8}}) {
        slider->value = c.in;
        slider->applyValue();
        EXPECT_DOUBLE_EQ(slider->value, c.out) << c.in;
    }
    // Its rectangle is in fractions of the slider, which spans screen x 0 to 0.4, so the button
    // covers 0.36 to 0.4 and a click at 0.38 hits it.
    auto* inc = makeButton(new TovButton("BUTTON_INC", TovButton::Push), TovRect(0.9f, 0.f, 1.f, 1.f));
    auto* dec = makeButton(new TovButton("BUTTON_DEC", TovButton::Push), TovRect(0.f, 0.f, 0.1f, 1.f));
    auto* label = new TovLabel("LABEL_VOL", "");
    auto* knob = new TovWindow("KNOB");
    addStandardDesigns(knob, TovRect(0.f, 0.f, 0.1f, 1.f));
    int changes = 0;
    slider->changed.connect([&](const TovSlider&) { ++changes; });
    slider->value = 0.5;
    slider->setIncreaseButton(inc);
    slider->setDecreaseButton(dec);
    slider->setValueLabel(label);
    slider->setKnob(knob);
    EXPECT_EQ(label->getText(), "0.50");
    EXPECT_FALSE(knob->findDesign("normal")->inputEnabled);
    // The knob is 0.1 wide and centred on the track at the middle value: 0.5 - 0.05 = 0.45.
    EXPECT_FLOAT_EQ(knob->findDesign("normal")->rect.left, 0.45f);
    // Attaching the parts brings label and knob up to date without emitting changed.
    EXPECT_EQ(changes, 0);

    slider->value = 0.7;
    slider->applyValue();
    clickAt(0.38, 0.55); // increase: 0.7 + 0.1 stays on its step
    // In binary 0.7 + 0.1 comes out slightly below 0.8, so snapping by cutting down would land a
    // whole step too low.
    EXPECT_DOUBLE_EQ(slider->value, 0.8);
    EXPECT_EQ(label->getText(), "0.80");
    clickAt(0.38, 0.55);
    clickAt(0.38, 0.55);
    EXPECT_DOUBLE_EQ(slider->value, 1.0);
    EXPECT_EQ(changes, 3); // the click at the maximum changed nothing
    clickAt(0.02, 0.55);
    EXPECT_DOUBLE_EQ(slider->value, 0.9);

    // holding the increase button repeats about three times a second
    slider->value = 0.0;
    slider->applyValue();
    harness->mouseMove(px(0.38), py(0.55));
    harness->mouseButton(px(0.38), py(0.55), true);
    harness->frames(60, 20); // 1.2 s
    harness->mouseButton(px(0.38), py(0.55), false);
    harness->frame();
    // The tolerance allows one repeat more or less than three, since the exact count depends on
    // when the first one falls.
    EXPECT_NEAR(slider->value, 0.3, 0.11);

    // a click on the track sets the value from the release position
    changes = 0;
    clickAt(0.2, 0.55); // half of the track
    EXPECT_DOUBLE_EQ(slider->value, 0.5);
    // Only a lower bound, so the test does not fix how many signals one press and release on the
    // track may send.
    EXPECT_GE(changes, 1);
    EXPECT_FALSE(slider->isDragging());

    // Limits given in the wrong order are swapped, so minimum never ends up above maximum here.
    slider->setRange(1.0, 0.0);
    EXPECT_EQ(slider->minimum, 0.0);
    EXPECT_EQ(slider->maximum, 1.0);
}
