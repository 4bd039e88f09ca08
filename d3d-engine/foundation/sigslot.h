#pragma once
// Typed signals and slot holders. Both sides track each other, so destroying
// either removes every connection between them. Emission walks the connections
// present when it began, by index: connections removed meanwhile are blanked
// (and swept once the outermost emission ends), new ones are appended past
// the walked range. So slots may connect, disconnect or destroy holders (the
// emitting signal's holder included) while a signal is being emitted, and an
// emission itself allocates nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace sigslot {

class single_threaded {
public:
    virtual ~single_threaded() = default;
    virtual void lock() {}
    virtual void unlock() {}
};

class has_slots;

class _signal_base : public single_threaded {
public:
    virtual void slotDisconnect(has_slots* holder) = 0;
    virtual void slotDuplicate(const has_slots* oldHolder, has_slots* newHolder) = 0;
};

class has_slots : public single_threaded {
public:
    has_slots() = default;
    // A copy starts unconnected: signals reach it only after it connects itself.
    has_slots(const has_slots&) : single_threaded() {}
    has_slots& operator=(const has_slots&) { return *this; }
    ~has_slots() override { disconnectAll(); }

    void addSender(_signal_base* signal) {
        lock();
        senders_.insert(signal);
        unlock();
    }
    void removeSender(_signal_base* signal) {
        lock();
        senders_.erase(signal);
        unlock();
    }
    void disconnectAll() {
        lock();
        // slotDisconnect never touches senders_, so walking it here is safe.
        for (_signal_base* signal : senders_) signal->slotDisconnect(this);
        senders_.clear();
        unlock();
    }
    size_t senderCount() const { return senders_.size(); }
    bool hasSender(const _signal_base* signal) const {
        return senders_.count(const_cast<_signal_base*>(signal)) != 0;
    }

private:
    std::set<_signal_base*> senders_;
};

template <class... Args>
class _connection_base {
public:
    virtual ~_connection_base() = default;
    virtual has_slots* getDestination() const = 0;
    virtual void invoke(Args... args) = 0;
    virtual _connection_base* clone() const = 0;
    virtual _connection_base* duplicateFor(has_slots* newHolder) const = 0;
};

template <class Dest, class... Args>
class _connection : public _connection_base<Args...> {
public:
    using Method = void (Dest::*)(Args...);
    _connection(Dest* object, Method method) : object_(object), method_(method) {}
    has_slots* getDestination() const override { return object_; }
    void invoke(Args... args) override { (object_->*method_)(args...); }
    _connection_base<Args...>* clone() const override { return new _connection(object_, method_); }
    _connection_base<Args...>* duplicateFor(has_slots* newHolder) const override {
        return new _connection(static_cast<Dest*>(newHolder), method_);
    }

private:
    Dest* object_;
    Method method_;
};

template <class... Args>
class signal : public _signal_base {
public:
    using Connection = _connection_base<Args...>;

    signal() = default;
    signal(const signal& source) : _signal_base() {
        lock();
        for (Connection* connection : source.connections_) {
            if (!connection) continue;
            connection->getDestination()->addSender(this);
            connections_.push_back(connection->clone());
        }
        unlock();
    }
    signal& operator=(const signal&) = delete;

    ~signal() override {
        // Emissions still running on this signal stop after their current slot.
        for (EmitGuard* guard = activeEmits_; guard; guard = guard->outer) guard->signalGone = true;
        activeEmits_ = nullptr;
        disconnectAll();
    }

    template <class Dest>
    void connect(Dest* object, void (Dest::*method)(Args...)) {
        lock();
        connections_.push_back(new _connection<Dest, Args...>(object, method));
        object->addSender(this);
        unlock();
    }

    void emit(Args... args) {
        lock();
        // Connections made by the slots land past this count and wait for the next emission.
        const size_t count = connections_.size();
        EmitGuard guard{activeEmits_};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// GCC sees the return on a gone signal leave the guard's address behind; but then the
// signal, and the member holding it, is destroyed. Every other exit unlinks it.
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        activeEmits_ = &guard;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        struct Unlink {
            signal* self;
            EmitGuard* guard;
            ~Unlink() {
                if (guard->signalGone) return;
                self->activeEmits_ = guard->outer;
                if (!self->activeEmits_) self->sweep();
                self->unlock();
            }
        } unlink{this, &guard};
        for (size_t i = 0; i < count && i < connections_.size(); ++i) {
            if (Connection* live = connections_[i]) live->invoke(args...);
            if (guard.signalGone) return;
        }
    }
    void operator()(Args... args) { emit(args...); }

    void disconnect(has_slots* holder) {
        lock();
        bool found = false;
        for (size_t i = connections_.size(); i-- > 0;) {
            if (connections_[i] && connections_[i]->getDestination() == holder) {
                remove(i);
                found = true;
            }
        }
        if (found) holder->removeSender(this);
        unlock();
    }

    void disconnectAll() {
        lock();
        for (size_t i = connections_.size(); i-- > 0;) {
            if (!connections_[i]) continue;
            connections_[i]->getDestination()->removeSender(this);
            remove(i);
        }
        unlock();
    }

    void slotDisconnect(has_slots* holder) override {
        lock();
        for (size_t i = connections_.size(); i-- > 0;)
            if (connections_[i] && connections_[i]->getDestination() == holder) remove(i);
        unlock();
    }

    void slotDuplicate(const has_slots* oldHolder, has_slots* newHolder) override {
        lock();
        const size_t count = connections_.size();
        for (size_t i = 0; i < count; ++i) {
            if (connections_[i] && connections_[i]->getDestination() == oldHolder)
                connections_.push_back(connections_[i]->duplicateFor(newHolder));
        }
        unlock();
    }

    size_t connectionCount() const {
        size_t live = 0;
        for (const Connection* connection : connections_) live += connection != nullptr;
        return live;
    }

private:
    struct EmitGuard {
        EmitGuard* outer;
        bool signalGone = false;
    };

    // While an emission walks the list, indices must stay put: blank the entry.
    void remove(size_t index) {
        delete connections_[index];
        if (activeEmits_) {
            connections_[index] = nullptr;
            blanked_ = true;
        } else {
            connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    void sweep() {
        if (!blanked_) return;
        connections_.erase(std::remove(connections_.begin(), connections_.end(), nullptr), connections_.end());
        blanked_ = false;
    }

    std::vector<Connection*> connections_;
    EmitGuard* activeEmits_ = nullptr;
    bool blanked_ = false;
};

using signal0 = signal<>;
template <class A1> using signal1 = signal<A1>;
template <class A1, class A2> using signal2 = signal<A1, A2>;
template <class A1, class A2, class A3> using signal3 = signal<A1, A2, A3>;
template <class A1, class A2, class A3, class A4> using signal4 = signal<A1, A2, A3, A4>;
template <class A1, class A2, class A3, class A4, class A5> using signal5 = signal<A1, A2, A3, A4, A5>;

} // namespace sigslot
