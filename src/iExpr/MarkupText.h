#pragma once

#include <string>

#include "Node.h"

// Two more ways of writing a tree, for programs that typeset formulas: LaTeX
// math and Presentation MathML. Both follow the picture, not the linear text: a
// quotient is a fraction, a power a superscript, a radical a square root, and
// parentheses stand exactly where the picture draws them (\left( \right) and
// stretchy <mo>). A placeholder, a stray parenthesis leaf and a missing child
// are a blank place (\square, <mi>□</mi>); a node of an unknown kind is an
// empty group, as the picture draws nothing for it.
//
// The MathML asks for the picture's sizes, leaving inline or block placement
// to its reader: the top level in the display style, a fraction's parts and
// an exponent at the size around them (displaystyle and scriptlevel). A chain
// of one operator ("+" and "-" counting as one) is one <mrow>, so that a long
// sum nests no deeper than a short one.
//
// Operands are written upright: digits (with "."), as they are (<mn>), every
// other text as one \mathrm group (<mi>), with TeX's special characters escaped
// (<, & and > as XML references) and every blank kept (as "\ ", and as U+00A0
// in MathML, whose token elements would drop it). Valid UTF-8 is passed
// through; a byte that starts no UTF-8 character, a control character and the
// non-characters U+FFFE and U+FFFF become U+FFFD. So every output is one line
// of valid UTF-8, and the MathML well-formed XML, at any depth.
//
// No recursion: time in proportion to the tree, stack use independent of its
// depth. Throws std::bad_alloc or std::length_error when the text cannot be
// held.

// LaTeX math (the content of a math environment).
std::string NodeToLatex(const TNode* Node);
// One <math xmlns="http://www.w3.org/1998/Math/MathML" displaystyle="true">
// element.
std::string NodeToMathML(const TNode* Node);

// The same for one formula line, parsed as RenderFormula parses it; empty
// when the line holds no formula.
std::string LineToLatex(const std::string& Line);
std::string LineToMathML(const std::string& Line);
