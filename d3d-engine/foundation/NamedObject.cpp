/*
 * Gives each constructed object the next number of one program-wide counter, and a name from the
 * caller, the NAME attribute or, without either, that number as text. Copying and assignment carry
 * over the name but not the id. An object starts with one reference; decRefCount deletes it at
 * zero, and the destructor emits destroyed. A separate table counts failed lookups.
 */
#include "NamedObject.h"

#include "XMLNode.h"

namespace Velkor {

namespace {
uint32_t nextObjectId = 0;
uint32_t takeId() { return nextObjectId++; }
std::map<std::wstring, int>& missingTable() {
    static std::map<std::wstring, int> table;
    return table;
}
} // namespace

uint32_t NamedObject::peekNextId() { return nextObjectId; }

NamedObject::NamedObject() : id_(takeId()) { name_ = std::to_wstring(id_); }

NamedObject::NamedObject(const std::wstring& objectName) : name_(objectName), id_(takeId()) {}

NamedObject::NamedObject(const XMLNode& node) : id_(takeId()) {
    if (const XMLAttribute* attribute = node.findAttribute(L"NAME"))
        name_ = attribute->value;
    else
        name_ = std::to_wstring(id_);
}

// The signals are not in the initialiser list, so the copy starts without listeners.
NamedObject::NamedObject(const NamedObject& other) : sigslot::has_slots(), name_(other.name_), id_(takeId()) {}

NamedObject::~NamedObject() { destroyed.emit(this); }

NamedObject NamedObject::assignFrom(const NamedObject& other) {
    if (this != &other) name_ = other.name_;
    return NamedObject(*this);
}

void NamedObject::setName(const std::wstring& newName) {
    const std::wstring oldName = name_;
    name_ = newName;
    nameChanged.emit(this, newName, oldName);
}

// Only heap objects may reach zero here, and the caller must not touch the object afterwards.
void NamedObject::decRefCount() {
    if (refCount_ == 0) return;
    if (--refCount_ == 0) delete this;
}

void NamedObject::readFromXml(const XMLNode& node) {
    if (const XMLAttribute* attribute = node.findAttribute(L"NAME")) name_ = attribute->value;
}

void NamedObject::writeToXml(XMLNode& node) { node.addAttribute(new XMLAttribute(L"NAME", name_)); }

void countMissingName(const std::wstring& kind, const std::wstring& name) { ++missingTable()[kind + L":" + name]; }
const std::map<std::wstring, int>& missingNames() { return missingTable(); }
void clearMissingNames() { missingTable().clear(); }

} // namespace Velkor
