/*
 * Parses typed lines, keeps each receiver's table of commands and carries lines from the hub to
 * the matching command. A line enters through executeTypedCommand, whose signal reaches
 * dispatchTypedCommand of the connected receivers; the one that knows the name fires the command's
 * own signal and then its executeCommand override. Completion takes the same route through
 * collectCompletions, but gathers answers from all receivers. Names are compared in lower case
 * throughout, and answers travel back in the reply of the typed command.
 */
#include "ConsoleCommand.h"

#include "TextCodec.h"

#include <cwchar>

namespace Velkor {

TypedConsoleCommand::TypedConsoleCommand(const std::wstring& text) { parseLine(text); }

void TypedConsoleCommand::parseLine(const std::wstring& text) {
    line = text;
    // Stands in when the line holds no word, so a line of blanks keeps itself as its name.
    // "E_Debug  1" ends up with the name "E_Debug" and the single argument "1", since runs of
    // blanks are skipped. Tabs do not separate words.
    name = text;
    args.clear();
    bool first = true;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == L' ') ++pos;
        if (pos >= text.size()) break;
        size_t end = text.find(L' ', pos);
        if (end == std::wstring::npos) end = text.size();
        std::wstring word = text.substr(pos, end - pos);
        if (first) {
            name = word;
            first = false;
        } else {
            args.push_back(word);
        }
        pos = end;
    }
    lowerLine = lowerAscii(line);
    lowerName = lowerAscii(name);
    lowerArgs.clear();
    // Kept parallel to args, so one index is valid in both lists.
    for (const std::wstring& arg : args) lowerArgs.push_back(lowerAscii(arg));
}

bool TypedConsoleCommand::isNamed(const std::wstring& text) const { return lowerAscii(text) == lowerName; }

const std::wstring& TypedConsoleCommand::lowerArg(int index) const {
    // Static because a reference to it is returned. A missing argument therefore reads as an empty
    // text, which the number conversions turn into 0.
    static const std::wstring empty;
    return index >= 0 && index < static_cast<int>(lowerArgs.size()) ? lowerArgs[static_cast<size_t>(index)] : empty;
}

int TypedConsoleCommand::argAsInt(const int& index) const {
    return static_cast<int>(std::wcstol(lowerArg(index).c_str(), nullptr, 10));
}

double TypedConsoleCommand::argAsDouble(const int& index) const { return std::wcstod(lowerArg(index).c_str(), nullptr); }

unsigned long TypedConsoleCommand::argAsHex(const int& index) const {
    // The prefix 0x is optional: "ff" and "0xff" both give 255.
    return std::wcstoul(lowerArg(index).c_str(), nullptr, 16);
}

std::wstring TypedConsoleCommand::argAsLowerString(const int& index) const { return lowerArg(index); }

std::wstring TypedConsoleCommand::argAsString(const int& index) const {
    return index >= 0 && index < static_cast<int>(args.size()) ? args[static_cast<size_t>(index)] : std::wstring();
}

ConsoleCommand::ConsoleCommand(const std::wstring& commandName, const int& minimumArgs, const std::wstring& helpText)
    : name(commandName), lowerName(lowerAscii(commandName)), minArgs(minimumArgs), help(helpText) {}

bool ConsoleCommand::isNamed(const std::wstring& text) const { return lowerAscii(text) == lowerName; }

ConsoleCommandReceiver::ConsoleCommandReceiver() {
    // This builds the hub at the latest inside the first receiver's constructor, so the hub
    // outlives receivers with static lifetime.
    ConsoleCommandHub& hub = ConsoleCommandHub::instance();
    hub.completionSignal.connect(this, &ConsoleCommandReceiver::collectCompletions);
    hub.executeSignal.connect(this, &ConsoleCommandReceiver::dispatchTypedCommand);
}

ConsoleCommandReceiver::~ConsoleCommandReceiver() {
    for (ConsoleCommand* command : order_) delete command;
    order_.clear();
    commands_.clear();
}

void ConsoleCommandReceiver::executeCommand(ConsoleCommand&, TypedConsoleCommand&) {}
void ConsoleCommandReceiver::completeCommand(const TypedConsoleCommand&, std::vector<std::wstring>&) {}

void ConsoleCommandReceiver::registerCommand(ConsoleCommand* command) {
    if (!command) return;
    // The first registration of a name wins. The receiver owns what it is given, so a rejected
    // duplicate has to be deleted here.
    if (!commands_.emplace(command->lowerName, command).second) {
        delete command;
        return;
    }
    order_.push_back(command);
}

void ConsoleCommandReceiver::dispatchTypedCommand(TypedConsoleCommand& typed, bool& handled) {
    auto it = commands_.find(typed.lowerName);
    if (it == commands_.end()) return;
    // Set before the argument check: a command called with too few arguments counts as handled and
    // answers with its help text.
    handled = true;
    ConsoleCommand& command = *it->second;
    if (static_cast<int>(typed.lowerArgs.size()) >= command.minArgs) {
        command.emit(command, typed);
        executeCommand(command, typed);
    } else {
        typed.reply = command.help;
    }
}

void ConsoleCommandReceiver::collectCompletions(const TypedConsoleCommand& typed, std::vector<std::wstring>& out) {
    for (ConsoleCommand* command : order_) {
        const std::wstring& key = command->lowerName;
        // An empty name is a prefix of every key, so completing an empty line lists all commands.
        if (key.compare(0, typed.lowerName.size(), typed.lowerName) != 0) continue;
        // Once arguments are typed, a mere prefix is no longer enough; the name must be complete.
        if (!typed.lowerArgs.empty() && key != typed.lowerName) continue;
        if (key.size() > typed.lowerName.size()) {
            out.push_back(command->name);
        } else {
            // The name is fully typed, so the receiver is asked for arguments, and each one is
            // returned as a whole line.
            std::vector<std::wstring> candidates;
            completeCommand(typed, candidates);
            for (const std::wstring& candidate : candidates) out.push_back(command->name + L" " + candidate);
        }
    }
}

ConsoleCommandHub& ConsoleCommandHub::instance() {
    static ConsoleCommandHub hub;
    return hub;
}

void ConsoleCommandHub::executeTypedCommand(TypedConsoleCommand& typed) {
    // Not passed on to the caller; a caller that must detect an unknown command presets the reply
    // and sees whether it survives.
    bool handled = false;
    executeSignal.emit(typed, handled);
}

void ConsoleCommandHub::requestCompletion(const TypedConsoleCommand& typed, std::vector<std::wstring>& out) {
    completionSignal.emit(typed, out);
}

} // namespace Velkor
