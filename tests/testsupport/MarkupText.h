#pragma once
// Markup text read into a node tree, for tests that feed the engine's readers
// from strings.

#include <gtest/gtest.h>

#include "XMLFile.h"

#include <fstream>
#include <sstream>
#include <string>

namespace TovTest {

// The tree of a markup text; a text that does not read fails the test.
inline Velkor::XMLNode parseMarkup(const std::wstring& text) {
    Velkor::XMLNode root;
    EXPECT_TRUE(Velkor::loadXMLNode(root, text, 1)) << "markup does not read";
    return root;
}

// The document element of a parsed tree (the reader may wrap it in a nameless node).
inline const Velkor::XMLNode& markupRoot(const Velkor::XMLNode& parsed) {
    return parsed.name.empty() ? *parsed.children.at(0) : parsed;
}

// A whole file's bytes; empty when it does not open.
inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace TovTest
