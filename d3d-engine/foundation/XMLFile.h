#pragma once
// Reading markup files into trees and writing trees as UTF-16LE files.

#include "XMLNode.h"

#include <string>

namespace Velkor {

// mode 0: source is a path looked up along the default search order;
// mode 1: source is the document text. Appends to node; true when a root was built.
bool loadXMLNode(XMLNode& node, const std::wstring& source, int mode);

// Decodes file bytes: UTF-16LE after an FF FE mark (mark kept), else Latin-1.
std::wstring decodeMarkupBytes(const char* data, size_t size);

// Comments and declarations cut out, then the token list.
std::wstring stripMarkupComments(const std::wstring& text);
XMLTokenList scanMarkup(const std::wstring& text);
bool buildXMLNode(XMLNode& node, const XMLTokenList& tokens, size_t& index);

// The whole file as bytes: FF FE mark, then the tree. Values that would not
// read back (a quotation mark or '>' in an attribute value, a bar in a text
// item) are written with a blank in their place, and logged.
std::string markupFileBytes(const XMLNode& node);

// Writes to a temporary file beside path and renames it; false when that fails.
bool saveXMLNode(const XMLNode& node, const std::wstring& path);

} // namespace Velkor
