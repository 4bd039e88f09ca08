#pragma once
// Reading numbers from object markup: absent keeps the caller's value, text
// that is no number reads 0, and floats stay finite.

#include "D3DXMath.h"
#include "XMLNode.h"

#include <cstdint>
#include <string>

namespace Velkor {

float markupFloat(const XMLProperty& property);
// Positions, scales, angles and times: held to +-1e9 so sums and products
// of them stay finite.
float markupCoordinate(const XMLProperty& property);
bool readFloat(const XMLNode& node, const wchar_t* name, float& out);
bool readDouble(const XMLNode& node, const wchar_t* name, double& out);
bool readInt(const XMLNode& node, const wchar_t* name, int& out);
bool readBool(const XMLNode& node, const wchar_t* name, bool& out);
bool readUnsigned(const XMLNode& node, const wchar_t* name, uint32_t& out);
bool readText(const XMLNode& node, const wchar_t* name, std::wstring& out);
// "X", "Y", "Z" of a child element; components it lacks keep their value.
void readVectorAttributes(const XMLNode& node, const wchar_t* x, const wchar_t* y, const wchar_t* z,
                          D3DXVECTOR3& out);
void addFloat(XMLNode& node, const wchar_t* name, float value);
XMLNode* addVectorChild(XMLNode& parent, const wchar_t* childName, const D3DXVECTOR3& value);

} // namespace Velkor
