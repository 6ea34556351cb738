#pragma once

#include <string>

#include "Node.h"

// The normalized linear text of a tree, from Text (never DisplayText), with
// parentheses only where the kinds of the operands ask for them (the printed
// column of the kind table in KindTable.h). A missing node and a node without a text
// form print as "?". Never fails.
std::string NodeToText(const TNode* Node);
// NodeToText into Out, which keeps its room: a render on every key does not
// allocate the text anew.
void NodeToText(const TNode* Node, std::string& Out);
// NodeToText, in parentheses when the node is nkAdd or nkSubtract.
std::string ParenIfAdditive(const TNode* Node);
// NodeToText, in parentheses when the node is one of nkAdd to nkPower.
std::string ParenIfOperator(const TNode* Node);
