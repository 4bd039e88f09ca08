/*
 * Splits a typed line into a name and arguments and routes it by that name. TypedConsoleCommand
 * carries the line in and the reply back out, while ConsoleCommand describes one command and is
 * itself a signal fired when the command runs. A ConsoleCommandReceiver joins both hub signals on
 * construction and looks names up in its own table, so the hub itself knows no commands.
 */
#pragma once
// Console commands: receivers declare named commands; a typed line is parsed
// and offered through the process-wide hub to every receiver.

#include "sigslot.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Velkor {

class ConsoleCommand;

class TypedConsoleCommand {
public:
    explicit TypedConsoleCommand(const std::wstring& text = std::wstring());

    void parseLine(const std::wstring& text);
    bool isNamed(const std::wstring& text) const;

    bool argAsBool(const int& index) const { return argAsInt(index) != 0; }
    int argAsInt(const int& index) const;
    double argAsDouble(const int& index) const;
    float argAsFloat(const int& index) const { return static_cast<float>(argAsDouble(index)); }
    unsigned long argAsHex(const int& index) const;
    std::wstring argAsLowerString(const int& index) const;
    std::wstring argAsString(const int& index) const;

    std::wstring line;
    std::wstring lowerLine;
    std::wstring name;
    std::wstring lowerName;
    std::vector<std::wstring> args;
    std::vector<std::wstring> lowerArgs;
    // Filled by whoever handles the command; parseLine leaves the reply, the hint text and the
    // cursor untouched.
    std::wstring reply;
    std::wstring hintText;
    // Insertion index into line; the engine's console reads a negative value as the end of the
    // text.
    int cursor = -1;

private:
    const std::wstring& lowerArg(int index) const;
};

class ConsoleCommand : public sigslot::signal2<ConsoleCommand&, TypedConsoleCommand&> {
public:
    ConsoleCommand(const std::wstring& commandName, const int& minimumArgs, const std::wstring& helpText);
    bool isNamed(const std::wstring& text) const;

    std::wstring name;
    std::wstring lowerName;
    // Extra arguments are accepted; only a smaller number stops the command from running.
    int minArgs;
    std::wstring help;
};

class ConsoleCommandReceiver : public sigslot::has_slots {
public:
    ConsoleCommandReceiver();
    ~ConsoleCommandReceiver() override;
    // A copy would delete the same commands a second time.
    ConsoleCommandReceiver(const ConsoleCommandReceiver&) = delete;
    ConsoleCommandReceiver& operator=(const ConsoleCommandReceiver&) = delete;

    virtual void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed);
    virtual void completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates);

    // Takes ownership of an object made with new. A null pointer is ignored, and a duplicate name
    // is deleted at once, so do not rely on the pointer afterwards.
    void registerCommand(ConsoleCommand* command);
    void dispatchTypedCommand(TypedConsoleCommand& typed, bool& handled);
    void collectCompletions(const TypedConsoleCommand& typed, std::vector<std::wstring>& out);

private:
    // Registration order, for a stable completion order.
    std::vector<ConsoleCommand*> order_;
    // Keyed by lower-case name; points to the objects that order_ deletes.
    std::unordered_map<std::wstring, ConsoleCommand*> commands_;
};

class ConsoleCommandHub {
public:
    static ConsoleCommandHub& instance();
    void executeTypedCommand(TypedConsoleCommand& typed);
    void requestCompletion(const TypedConsoleCommand& typed, std::vector<std::wstring>& out);

    sigslot::signal2<TypedConsoleCommand&, bool&> executeSignal;
    sigslot::signal2<const TypedConsoleCommand&, std::vector<std::wstring>&> completionSignal;
};

} // namespace Velkor
