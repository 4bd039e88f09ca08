/*
 * Moves the start-up settings between structs and an XML tree, with one read and one write method
 * per settings group. EngineInitParams is the entry point: it finds or creates the four section
 * nodes and passes each to the display, sound, input or texture part. Reading changes the structs
 * in place, so the values they held before the call act as defaults wherever the tree says
 * nothing. Names and text formats must agree between the two directions, because a reader skips a
 * name it does not find without reporting it. The methods here return true in every case, so the
 * result tells a caller nothing about missing entries.
 */
#include "EngineConfig.h"

#include "EngineWindow.h"
#include "XMLNode.h"

namespace Velkor {

namespace {
// Assigns only when the attribute exists; otherwise the field keeps its value, which is how
// defaults survive a partial file. The result of read is converted to the field's own type on
// assignment, so an int getter can also fill a field of another number type.
template <class T, class Read>
void readIf(const XMLNode& node, const wchar_t* key, T& field, Read read) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) field = read(*attribute);
}
const auto asBool = [](const XMLAttribute& a) { return a.asBool(); };
const auto asInt = [](const XMLAttribute& a) { return a.asInt(); };
const auto asUnsigned = [](const XMLAttribute& a) { return a.asUnsigned(); };

// A present list replaces the old one, an empty value leaves it empty.
void readFormatList(const XMLNode& node, const wchar_t* key, std::vector<std::wstring>& formats) {
    // An absent attribute and an empty one differ: absent returns here with the old list intact,
    // while a present one goes on to the clear below.
    const XMLAttribute* list = node.findAttribute(key);
    if (!list) return;
    // The split works on a local copy of the text, so the tree being read keeps its value. Text
    // such as "A B" gives two entries, in that order.
    XMLProperty copy(list->value);
    XMLValueList items = copy.splitValue(L' ');
    formats.clear();
    for (unsigned i = 0; i < items.getCount(); ++i) formats.push_back(items.getItem(i)->value);
}

// Children of that name replace the list; with none it keeps what it held.
void readSizeList(const XMLNode& node, const wchar_t* name, std::vector<std::pair<unsigned, unsigned>>& sizes) {
    // Counting first keeps the clear from wiping the held sizes when the section has no such
    // children.
    if (node.countChildren(name) == 0) return;
    sizes.clear();
    // The index counts only children of this name, and the loop ends at the first index for which
    // findChild returns null.
    for (int i = 0; const XMLNode* res = node.findChild(name, i); ++i) {
        // Both start at zero for every child, so one with only WIDTH 800 is still added, as 800 by
        // 0, and takes nothing from the child before it.
        int w = 0, h = 0;
        readIf(*res, L"WIDTH", w, asInt);
        readIf(*res, L"HEIGHT", h, asInt);
        sizes.emplace_back(static_cast<unsigned>(w), static_cast<unsigned>(h));
    }
}

// Adds one child per size, in list order. An empty list adds none, which readSizeList takes as
// "keep what is held" and not as "clear".
void writeSizeList(XMLNode& node, const wchar_t* name, const std::vector<std::pair<unsigned, unsigned>>& sizes) {
    for (const auto& [w, h] : sizes) {
        XMLNode* res = new XMLNode(name);
        res->addAttribute(new XMLAttribute(L"WIDTH", w));
        res->addAttribute(new XMLAttribute(L"HEIGHT", h));
        node.addChild(res);
    }
}
} // namespace

// Each section is optional, but a present one follows one of two rules. DISP_MODE and
// PRESENTER_PARAMS first reset fields, so attributes they leave out do not keep older values; the
// other sections change only what they name.
bool DisplayConfig::readFromXml(const XMLNode& section) {
    if (const XMLNode* node = section.findChild(L"WINDOW", 0)) {
        // The window is optional: with a null pointer its section is passed over and the rest is
        // still read.
        if (window) window->readFromXml(*node);
    }
    if (const XMLNode* node = section.findChild(L"DISP_MODE", 0)) {
        // A section that gives only RES_X 800 therefore ends as 800, 0, 0. The format is not part
        // of this reset and stays as it was when FORMAT is missing.
        width = height = refreshRate = 0;
        readIf(*node, L"RES_X", width, asInt);
        readIf(*node, L"RES_Y", height, asInt);
        readIf(*node, L"REFRESH_RATE", refreshRate, asInt);
        if (const XMLAttribute* f = node->findAttribute(L"FORMAT")) format = f->value;
    }
    if (const XMLNode* node = section.findChild(L"BACKBUFFER_FORMATS", 0)) {
        readFormatList(*node, L"SEARCH_FOR", searchFormats);
        readFormatList(*node, L"SKIP_AFTER", skipAfterFormats);
    }
    if (const XMLNode* node = section.findChild(L"BACKBUFFER_SIZES", 0)) {
        readIf(*node, L"USE_LARGER_RES", useLargerRes, asBool);
        readIf(*node, L"USE_INCLUDE_RES_LIST", useIncludeResList, asBool);
        readIf(*node, L"USE_EXCLUDE_RES_LIST", useExcludeResList, asBool);
        readSizeList(*node, L"INCLUDE_RES", includeRes);
        readSizeList(*node, L"EXCLUDE_RES", excludeRes);
    }
    if (const XMLNode* node = section.findChild(L"PRESENTER_PARAMS", 0)) {
        // A present section starts from zero: without FULLSCREEN it means full screen.
        backBufferCount = swapEffect = presentFlags = multiSampleQuality = 0;
        presentationInterval = 0;
        multiSampleType = 0;
        enableAutoDepthStencil = false;
        autoDepthStencilFormat.clear();
        // Without this child, the reset above leaves the automatic depth buffer off and its format
        // empty.
        if (const XMLNode* depth = node->findChild(L"AUTO_DEPTH_STENCIL", 0)) {
            readIf(*depth, L"ENABLE", enableAutoDepthStencil, asBool);
            if (const XMLAttribute* f = depth->findAttribute(L"FORMAT")) autoDepthStencilFormat = f->value;
        }
        // The file stores the opposite of the field, so the value goes through a local and is
        // inverted once: FULLSCREEN 0 gives windowed true.
        bool fullscreen = true;
        readIf(*node, L"FULLSCREEN", fullscreen, asBool);
        windowed = !fullscreen;
        readIf(*node, L"BACKBUFFER_COUNT", backBufferCount, asInt);
        // Read as a signed number because the writer casts it to int: -2147483648 in the file is
        // the interval with only bit 31 set.
        readIf(*node, L"PRESENTATION_INTERVAL", presentationInterval, asInt);
        readIf(*node, L"SWAP_EFFECT", swapEffect, asInt);
        if (const XMLNode* multi = node->findChild(L"MULTISAMPLE", 0)) {
            readIf(*multi, L"TYPE", multiSampleType, asInt);
            readIf(*multi, L"QUALITY", multiSampleQuality, asInt);
        }
    }
    if (const XMLNode* node = section.findChild(L"MISC", 0)) {
        // The four limits are independent; one that is missing keeps its earlier value.
        readIf(*node, L"MIN_RES_X", minResX, asInt);
        readIf(*node, L"MIN_RES_Y", minResY, asInt);
        readIf(*node, L"MAX_RES_X", maxResX, asInt);
        readIf(*node, L"MAX_RES_Y", maxResY, asInt);
        if (const XMLAttribute* list = node->findAttribute(L"AUTO_DEGRADE")) {
            XMLProperty copy(list->value);
            XMLValueList items = copy.splitValue(L' ');
            // The first item sets both flags and a second one then overrides the apply flag, so
            // the order of these two lines matters. "1" gives true and true, "1 0" gives true and
            // false, and with no items both stay unchanged.
            if (items.getCount() >= 1) autoDegrade = autoDegradeApply = items.getItem(0)->asBool();
            if (items.getCount() >= 2) autoDegradeApply = items.getItem(1)->asBool();
        }
    }
    return true;
}

// Builds every section whether or not its values differ from the defaults. Children are appended
// and nothing old is removed, while the reader takes only the first child of each name, so pass a
// section node that does not hold these children yet.
bool DisplayConfig::writeToXml(XMLNode& section) const {
    XMLNode* windowNode = new XMLNode(L"WINDOW");
    // With no window the WINDOW node is still added, but empty.
    if (window) window->writeToXml(*windowNode);
    section.addChild(windowNode);
    XMLNode* mode = new XMLNode(L"DISP_MODE");
    mode->addAttribute(new XMLAttribute(L"RES_X", width));
    mode->addAttribute(new XMLAttribute(L"RES_Y", height));
    mode->addAttribute(new XMLAttribute(L"FORMAT", format));
    mode->addAttribute(new XMLAttribute(L"REFRESH_RATE", refreshRate));
    section.addChild(mode);
    XMLNode* formats = new XMLNode(L"BACKBUFFER_FORMATS");
    std::wstring joined;
    // The space goes in front of every entry but the first, giving text that readFormatList splits
    // back into the same entries. An empty list becomes an empty value, which clears the list when
    // read.
    for (const std::wstring& f : searchFormats) joined += (joined.empty() ? L"" : L" ") + f;
    formats->addAttribute(new XMLAttribute(L"SEARCH_FOR", joined));
    // The string is used again for the second list; without the clear, SKIP_AFTER would begin with
    // the search formats.
    joined.clear();
    for (const std::wstring& f : skipAfterFormats) joined += (joined.empty() ? L"" : L" ") + f;
    formats->addAttribute(new XMLAttribute(L"SKIP_AFTER", joined));
    section.addChild(formats);
    XMLNode* sizes = new XMLNode(L"BACKBUFFER_SIZES");
    sizes->addAttribute(new XMLAttribute(L"USE_LARGER_RES", useLargerRes));
    sizes->addAttribute(new XMLAttribute(L"USE_INCLUDE_RES_LIST", useIncludeResList));
    sizes->addAttribute(new XMLAttribute(L"USE_EXCLUDE_RES_LIST", useExcludeResList));
    writeSizeList(*sizes, L"INCLUDE_RES", includeRes);
    writeSizeList(*sizes, L"EXCLUDE_RES", excludeRes);
    section.addChild(sizes);
    XMLNode* present = new XMLNode(L"PRESENTER_PARAMS");
    // Inverted to match the reader, which turns FULLSCREEN back into windowed.
    present->addAttribute(new XMLAttribute(L"FULLSCREEN", !windowed));
    present->addAttribute(new XMLAttribute(L"BACKBUFFER_COUNT", backBufferCount));
    present->addAttribute(new XMLAttribute(L"SWAP_EFFECT", swapEffect));
    // Written signed so that the immediate interval (bit 31) reads back through the integer getter.
    present->addAttribute(new XMLAttribute(L"PRESENTATION_INTERVAL", static_cast<int>(presentationInterval)));
    present->addAttribute(new XMLAttribute(L"FLAGS", presentFlags));
    XMLNode* depth = new XMLNode(L"AUTO_DEPTH_STENCIL");
    depth->addAttribute(new XMLAttribute(L"ENABLE", static_cast<int>(enableAutoDepthStencil)));
    depth->addAttribute(new XMLAttribute(L"FORMAT", autoDepthStencilFormat));
    present->addChild(depth);
    XMLNode* multi = new XMLNode(L"MULTISAMPLE");
    multi->addAttribute(new XMLAttribute(L"TYPE", multiSampleType));
    multi->addAttribute(new XMLAttribute(L"QUALITY", multiSampleQuality));
    present->addChild(multi);
    section.addChild(present);
    XMLNode* misc = new XMLNode(L"MISC");
    misc->addAttribute(new XMLAttribute(L"MIN_RES_X", static_cast<int>(minResX)));
    misc->addAttribute(new XMLAttribute(L"MIN_RES_Y", static_cast<int>(minResY)));
    misc->addAttribute(new XMLAttribute(L"MAX_RES_X", static_cast<int>(maxResX)));
    misc->addAttribute(new XMLAttribute(L"MAX_RES_Y", static_cast<int>(maxResY)));
    // Both flags are always written, so the reader's one-value form never applies to this output:
    // true and false become "1 0". The first part is made a std::wstring because two plain
    // literals cannot be joined with +.
    misc->addAttribute(new XMLAttribute(L"AUTO_DEGRADE", std::wstring(autoDegrade ? L"1" : L"0") +
                                                             (autoDegradeApply ? L" 1" : L" 0")));
    section.addChild(misc);
    return true;
}

// The values are attributes of the section itself, not of child nodes. They are stored as read,
// with no range check on the volumes.
bool SoundConfig::readFromXml(const XMLNode& section) {
    readIf(section, L"SOUND_VOLUME", soundVolume, [](const XMLAttribute& a) { return a.asDouble(); });
    readIf(section, L"MUSIC_VOLUME", musicVolume, [](const XMLAttribute& a) { return a.asDouble(); });
    readIf(section, L"MAX_SOUND_BUFFERS_PER_SAMPLE", maxBuffersPerSample, asUnsigned);
    return true;
}

bool SoundConfig::writeToXml(XMLNode& section) const {
    section.addAttribute(new XMLAttribute(L"SOUND_VOLUME", soundVolume));
    section.addAttribute(new XMLAttribute(L"MUSIC_VOLUME", musicVolume));
    section.addAttribute(new XMLAttribute(L"MAX_SOUND_BUFFERS_PER_SAMPLE", maxBuffersPerSample));
    return true;
}

// Merges attribute by attribute, so a section that names only one setting leaves the rest of the
// input settings alone.
bool InputConfig::readFromXml(const XMLNode& section) {
    readIf(section, L"BUFFERED_KEYBOARD", bufferedKeyboard, asBool);
    readIf(section, L"BUFFERED_MOUSE", bufferedMouse, asBool);
    readIf(section, L"MAX_POLL_RATE_KEYBOARD", maxPollRateKeyboard, asInt);
    readIf(section, L"MAX_POLL_RATE_MOUSE", maxPollRateMouse, asInt);
    if (const XMLAttribute* repeat = section.findAttribute(L"KEY_REPEAT_RATE")) {
        XMLProperty copy(repeat->value);
        XMLValueList items = copy.splitValue(L' ');
        // A single number serves as both delay and rate; a second replaces only the rate. "500"
        // gives 500 and 500, "500 30" gives 500 and 30.
        if (items.getCount() >= 1) keyRepeatDelay = keyRepeatRate = items.getItem(0)->asInt();
        if (items.getCount() >= 2) keyRepeatRate = items.getItem(1)->asInt();
    }
    readIf(section, L"USE_WINAPI", useWinApi, asBool);
    readIf(section, L"SCAN_DBL_CLICKS", scanDoubleClicks, asBool);
    readIf(section, L"USE_HW_CURSOR", useHardwareCursor, asBool);
    readIf(section, L"MOUSE_SENSITIVITY", mouseSensitivity, [](const XMLAttribute& a) { return a.asFloat(); });
    // Kept as an integer, unlike the switches around it, so values other than 0 and 1 survive
    // reading.
    readIf(section, L"SWAP_MOUSE", swapMouse, asInt);
    return true;
}

bool InputConfig::writeToXml(XMLNode& section) const {
    section.addAttribute(new XMLAttribute(L"MOUSE_SENSITIVITY", mouseSensitivity));
    section.addAttribute(new XMLAttribute(L"SWAP_MOUSE", swapMouse));
    section.addAttribute(new XMLAttribute(L"USE_WINAPI", useWinApi));
    section.addAttribute(new XMLAttribute(L"USE_HW_CURSOR", useHardwareCursor));
    section.addAttribute(new XMLAttribute(L"SCAN_DBL_CLICKS", scanDoubleClicks));
    section.addAttribute(new XMLAttribute(L"BUFFERED_KEYBOARD", bufferedKeyboard));
    section.addAttribute(new XMLAttribute(L"BUFFERED_MOUSE", bufferedMouse));
    section.addAttribute(new XMLAttribute(L"MAX_POLL_RATE_KEYBOARD", maxPollRateKeyboard));
    section.addAttribute(new XMLAttribute(L"MAX_POLL_RATE_MOUSE", maxPollRateMouse));
    // Delay first, then rate, with one space between, because the reader splits at the space and
    // tells the two apart by position alone.
    section.addAttribute(new XMLAttribute(L"KEY_REPEAT_RATE",
                                          std::to_wstring(keyRepeatDelay) + L" " + std::to_wstring(keyRepeatRate)));
    return true;
}

// The switches and the two unsigned counts are each optional and keep their value when absent.
bool TextureSuspendSettings::readFromXml(const XMLNode& section) {
    readIf(section, L"SUSPEND_ON_TEX_CREATE", suspendOnCreate, asBool);
    readIf(section, L"SUSPEND_ON_TEX_LOAD", suspendOnLoad, asBool);
    readIf(section, L"OVERRIDE_AUTO_SUSPEND", overrideAutoSuspend, asBool);
    readIf(section, L"OVERRIDE_AUTO_SUSPEND_TIME", overrideAutoSuspendTime, asUnsigned);
    readIf(section, L"ACTUAL_TICKCOUNT", actualTickCount, asUnsigned);
    return true;
}

bool TextureSuspendSettings::writeToXml(XMLNode& section) const {
    section.addAttribute(new XMLAttribute(L"SUSPEND_ON_TEX_CREATE", suspendOnCreate));
    section.addAttribute(new XMLAttribute(L"SUSPEND_ON_TEX_LOAD", suspendOnLoad));
    section.addAttribute(new XMLAttribute(L"OVERRIDE_AUTO_SUSPEND", overrideAutoSuspend));
    section.addAttribute(new XMLAttribute(L"OVERRIDE_AUTO_SUSPEND_TIME", overrideAutoSuspendTime));
    section.addAttribute(new XMLAttribute(L"ACTUAL_TICKCOUNT", actualTickCount));
    return true;
}

// Can be called on a record that already holds settings: a missing section leaves its whole part
// untouched. What the parts return is not looked at.
bool EngineInitParams::readFromXml(const XMLNode& engineParams) {
    if (const XMLNode* node = engineParams.findChild(L"D3DINITPARAMS", 0)) display.readFromXml(*node);
    if (const XMLNode* node = engineParams.findChild(L"SOUNDINITPARAMS", 0)) sound.readFromXml(*node);
    if (const XMLNode* node = engineParams.findChild(L"DINPUTINITPARAMS", 0)) input.readFromXml(*node);
    if (const XMLNode* node = engineParams.findChild(L"TEXINITPARAMS", 0)) textures.readFromXml(*node);
    return true;
}

// Fills each section node before attaching it to the parent. All four are written every time, so
// the output does not depend on the reader's defaults for a missing section.
bool EngineInitParams::writeToXml(XMLNode& engineParams) const {
    XMLNode* d3d = new XMLNode(L"D3DINITPARAMS");
    display.writeToXml(*d3d);
    engineParams.addChild(d3d);
    // The trailing underscore keeps this local from hiding the member sound, which the next line
    // calls; input_ below does the same for input.
    XMLNode* sound_ = new XMLNode(L"SOUNDINITPARAMS");
    sound.writeToXml(*sound_);
    engineParams.addChild(sound_);
    XMLNode* input_ = new XMLNode(L"DINPUTINITPARAMS");
    input.writeToXml(*input_);
    engineParams.addChild(input_);
    XMLNode* tex = new XMLNode(L"TEXINITPARAMS");
    textures.writeToXml(*tex);
    engineParams.addChild(tex);
    return true;
}

} // namespace Velkor
