#pragma once
// Typed signals and slot holders. Both sides track each other, so destroying
// either removes every connection between them. Emission runs over a snapshot
// of connection serial numbers and calls only connections still present, so
// slots may connect, disconnect or destroy holders (the emitting signal's
// holder included) while a signal is being emitted.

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

    // Unique for the process lifetime: a connection made during an emission
    // can reuse a removed one's memory but never its serial.
    uint64_t serial = nextSerial();

private:
    static uint64_t nextSerial() {
        static uint64_t counter = 0;
        return ++counter;
    }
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
            connection->getDestination()->addSender(this);
            connections_.push_back(connection->clone());
        }
        unlock();
    }
    signal& operator=(const signal&) = delete;

    ~signal() override {
        // Emissions still running on this signal stop after their current slot.
        for (EmitGuard* guard = activeEmits_; guard; guard = guard->outer) guard->signalGone = true;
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
        std::vector<uint64_t> snapshot;
        if (!connections_.empty()) {
            snapshot.reserve(connections_.size());
            for (Connection* connection : connections_) snapshot.push_back(connection->serial);
        }
        EmitGuard guard{activeEmits_};
        activeEmits_ = &guard;
        struct Unlink {
            signal* self;
            EmitGuard* guard;
            ~Unlink() {
                if (!guard->signalGone) {
                    self->activeEmits_ = guard->outer;
                    self->unlock();
                }
            }
        } unlink{this, &guard};
        for (uint64_t serial : snapshot) {
            Connection* live = nullptr;
            for (Connection* connection : connections_) {
                if (connection->serial == serial) {
                    live = connection;
                    break;
                }
            }
            if (live) live->invoke(args...);
            if (guard.signalGone) return;
        }
    }
    void operator()(Args... args) { emit(args...); }

    void disconnect(has_slots* holder) {
        lock();
        for (size_t i = connections_.size(); i-- > 0;) {
            if (connections_[i]->getDestination() == holder) {
                delete connections_[i];
                connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
                holder->removeSender(this);
            }
        }
        unlock();
    }

    void disconnectAll() {
        lock();
        for (Connection* connection : connections_) {
            connection->getDestination()->removeSender(this);
            delete connection;
        }
        connections_.clear();
        unlock();
    }

    void slotDisconnect(has_slots* holder) override {
        lock();
        for (size_t i = connections_.size(); i-- > 0;) {
            if (connections_[i]->getDestination() == holder) {
                delete connections_[i];
                connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        unlock();
    }

    void slotDuplicate(const has_slots* oldHolder, has_slots* newHolder) override {
        lock();
        const size_t count = connections_.size();
        for (size_t i = 0; i < count; ++i) {
            if (connections_[i]->getDestination() == oldHolder)
                connections_.push_back(connections_[i]->duplicateFor(newHolder));
        }
        unlock();
    }

    size_t connectionCount() const { return connections_.size(); }

private:
    struct EmitGuard {
        EmitGuard* outer;
        bool signalGone = false;
    };
    std::vector<Connection*> connections_;
    EmitGuard* activeEmits_ = nullptr;
};

using signal0 = signal<>;
template <class A1> using signal1 = signal<A1>;
template <class A1, class A2> using signal2 = signal<A1, A2>;
template <class A1, class A2, class A3> using signal3 = signal<A1, A2, A3>;
template <class A1, class A2, class A3, class A4> using signal4 = signal<A1, A2, A3, A4>;
template <class A1, class A2, class A3, class A4, class A5> using signal5 = signal<A1, A2, A3, A4, A5>;

} // namespace sigslot
