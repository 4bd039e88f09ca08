#pragma once
// Common base of engine objects: a name, a running id unique for the program's
// lifetime, a reference count and signals for destruction and renaming.

#include "sigslot.h"

#include <cstdint>
#include <map>
#include <string>

namespace Velkor {

class XMLNode;

class NamedObject : public sigslot::has_slots {
public:
    NamedObject();
    explicit NamedObject(const std::wstring& objectName);
    explicit NamedObject(const XMLNode& node);
    NamedObject(const NamedObject& other);
    NamedObject& operator=(const NamedObject& other) {
        assignFrom(other);
        return *this;
    }
    ~NamedObject() override;

    // Copies the name only. A temporary copy is made and dropped, as the
    // assignment hands out a copy; it uses up one running id.
    NamedObject assignFrom(const NamedObject& other);

    const std::wstring& getName() const { return name_; }
    void setName(const std::wstring& newName);
    const uint32_t& getId() const { return id_; }
    void incRefCount() { ++refCount_; }
    void decRefCount();
    int getRefCount() const { return refCount_; }

    virtual void readFromXml(const XMLNode& node);
    virtual void writeToXml(XMLNode& node);

    static uint32_t peekNextId();

    sigslot::signal1<NamedObject*> destroyed;
    sigslot::signal3<NamedObject*, const std::wstring&, const std::wstring&> nameChanged;

private:
    std::wstring name_;
    uint32_t id_;
    int32_t refCount_ = 1;
};

// Name lookups that found nothing, counted per kind and name, so data tests
// can require that a run looked up nothing missing.
void countMissingName(const std::wstring& kind, const std::wstring& name);
const std::map<std::wstring, int>& missingNames(); // key "kind:name"
void clearMissingNames();

} // namespace Velkor
