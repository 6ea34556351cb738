#include "MarkupText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "Render.h"
#include "Utils.h"

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The character at Text[At], and in Length the bytes it takes: U+FFFD for a
// byte that starts no UTF-8 character, for a control character (C0, DEL, C1)
// and for U+FFFE and U+FFFF, which XML cannot hold.
char32_t CharAt(const std::string& Text, std::size_t At, std::size_t& Length) {
  const TUtf8Char Char = DecodeUtf8(Text, At);
  Length = Char.Length;
  if (Length == 0) {
    Length = 1;
    return Replacement;
  }
  if (!IsXmlChar(Char.Code) || Char.Code == '\t') return Replacement;
  return Char.Code;
}

// The marks KaTeX reads as one with the character before them.
bool IsCombiningMark(char32_t Char) { return Char >= 0x300 && Char <= 0x36F; }

// The combining marks that KaTeX puts over a character; it rejects the others.
bool IsAccent(char32_t Char) {
  switch (Char) {
    case 0x300:
    case 0x301:
    case 0x302:
    case 0x303:
    case 0x304:
    case 0x306:
    case 0x307:
    case 0x308:
    case 0x30A:
    case 0x30B:
    case 0x30C:
    case 0x327:
      return true;
    default:
      return false;
  }
}

bool IsAsciiAlnum(char32_t Char) {
  return (Char >= '0' && Char <= '9') || (Char >= 'a' && Char <= 'z') ||
         (Char >= 'A' && Char <= 'Z');
}

// Digits, with or without points: written as they are.
bool IsNumber(const std::string& Text) {
  bool Digit = false;
  for (const char C : Text) {
    if (C >= '0' && C <= '9')
      Digit = true;
    else if (C != '.')
      return false;
  }
  return Digit;
}

// One ASCII character inside \mathrm. TeX's special characters are escaped;
// those that math mode spaces as operators, relations or punctuation are
// braced, so that the operand stays one unit with its own spacing.
void AppendLatexChar(std::string& Out, char C) {
  switch (C) {
    case ' ':
      Out += "\\ ";
      break;
    case '#':
    case '$':
    case '%':
    case '&':
    case '_':
    case '{':
    case '}':
      Out += '\\';
      Out += C;
      break;
    case '\\':
      Out += "{\\backslash}";
      break;
    case '~':
      Out += "{\\sim}";
      break;
    case '^':
      Out += "{\\hat{}}";
      break;
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case '<':
    case '>':
    case '+':
    case '-':
    case '*':
    case '=':
    case '|':
    case '\'':
    case '"':
    case '`':
    case '(':
    case ')':
    case '[':
    case ']':
      Out += '{';
      Out += C;
      Out += '}';
      break;
    default:
      Out += C;
      break;
  }
}

// The characters that KaTeX reads as commands of math mode alone, and refuses
// inside \text: big operators, relations and delimiters it defines, the
// script and Fraktur capitals of the Letterlike Symbols. In math mode KaTeX
// and MathJax both take them. Sorted.
constexpr char32_t MathModeChars[] = {
    0xB7,   0x203C, 0x210B, 0x210C, 0x2110, 0x2112, 0x211B, 0x2128, 0x212C, 0x212D, 0x2130, 0x2131,
    0x2133, 0x2209, 0x220C, 0x220F, 0x2210, 0x2211, 0x222B, 0x222C, 0x222D, 0x222E, 0x222F, 0x2230,
    0x2237, 0x2239, 0x2254, 0x2255, 0x2258, 0x2259, 0x225A, 0x225B, 0x225D, 0x225E, 0x225F, 0x2260,
    0x22C0, 0x22C1, 0x22C2, 0x22C3, 0x22EE, 0x231C, 0x231D, 0x231E, 0x231F, 0x27C2, 0x27E6, 0x27E7,
    0x2983, 0x2984, 0x29B5, 0x2A00, 0x2A01, 0x2A02, 0x2A04, 0x2A06, 0x2A74,
};
// The mathematical italic dotless i, which KaTeX has no glyph for, as its command.
constexpr char32_t DotlessI = 0x1D6A4;

bool IsMathModeChar(char32_t Char) {
  return std::binary_search(std::begin(MathModeChars), std::end(MathModeChars), Char);
}

// Inside \mathrm, ASCII characters one by one; every other character, with the
// combining marks that follow it, inside \text, where every renderer takes any
// character (MathJax fails on some in math mode, KaTeX warns on most), but for
// the characters KaTeX takes in math mode alone, which stand braced between
// the \text groups. A mark is kept on a letter, a digit or a non-ASCII
// character in \text when it is an accent KaTeX knows; otherwise it, and every
// mark after it, becomes U+FFFD, since a mark without its base is no input
// KaTeX reads. Line and paragraph separators and private-use characters
// become U+FFFD too: KaTeX reads none of them.
void AppendLatexText(std::string& Out, const std::string& Text) {
  if (IsNumber(Text)) {
    Out += Text;
    return;
  }
  Out += "\\mathrm{";
  bool InText = false;
  std::size_t Length = 0;
  for (std::size_t At = 0; At < Text.size(); At += Length) {
    char32_t Char = CharAt(Text, At, Length);
    std::size_t Next = At + Length, NextLength = 0;
    const bool MarkFollows = Next < Text.size() && IsCombiningMark(CharAt(Text, Next, NextLength));
    if (Char < 0x80 && !(MarkFollows && IsAsciiAlnum(Char))) {
      if (InText) Out += '}';
      InText = false;
      AppendLatexChar(Out, static_cast<char>(Char));
      continue;
    }
    const bool MathMode = Char == DotlessI || IsMathModeChar(Char);
    if (MathMode) {
      if (InText) Out += '}';
      InText = false;
      Out += '{';
      if (Char == DotlessI)
        Out += "\\imath";
      else
        AppendUtf8(Out, Char);
      Out += '}';
      if (!MarkFollows) continue;
    }
    if (!InText) Out += "\\text{";
    InText = true;
    const bool Base =
        !MathMode &&
        (IsAsciiAlnum(Char) || (Char >= 0x80 && Char != Replacement && !IsCombiningMark(Char)));
    if (Char == 0x2028 || Char == 0x2029 || (Char >= 0xE000 && Char <= 0xF8FF) ||
        IsCombiningMark(Char))
      Char = Replacement;
    if (!MathMode) AppendUtf8(Out, Char);
    bool Accents = Base;
    while (Next < Text.size()) {
      const char32_t Mark = CharAt(Text, Next, NextLength);
      if (!IsCombiningMark(Mark)) break;
      Accents = Accents && IsAccent(Mark);
      AppendUtf8(Out, Accents ? Mark : Replacement);
      Next += NextLength;
    }
    Length = Next - At;
  }
  if (InText) Out += '}';
  Out += '}';
}

// Text content of a MathML token; returns the number of characters written.
// Blanks become U+00A0, since a token element drops its outer blanks and
// collapses inner runs of them.
std::size_t AppendMathMLContent(std::string& Out, const std::string& Text) {
  std::size_t Count = 0;
  for (std::size_t At = 0, Length = 0; At < Text.size(); At += Length, ++Count) {
    const char32_t Char = CharAt(Text, At, Length);
    if (Char == ' ')
      Out += "\u00A0";
    else
      AppendXmlChar(Out, Char, TXmlPlace::Content);
  }
  return Count;
}

void AppendMathMLText(std::string& Out, const std::string& Text) {
  if (IsNumber(Text)) {
    Out += "<mn>";
    Out += Text;
    Out += "</mn>";
    return;
  }
  // One character alone would be drawn italic, as a variable.
  std::string Content;
  const std::size_t Count = AppendMathMLContent(Content, Text);
  Out += Count == 1 ? "<mi mathvariant=\"normal\">" : "<mi>";
  Out += Content;
  Out += "</mi>";
}

// The four signs the picture draws as glyphs, and how each output writes them.
struct TGlyph {
  std::string_view Drawn;
  std::string_view Latex;
  std::string_view MathML;
};
constexpr TGlyph Glyphs[] = {
    {"\u00D7", "\\times", "<mo>\u00D7</mo>"},
    {"\uFF0B", "+", "<mo>+</mo>"},
    {"\uFF0D", "-", "<mo>\u2212</mo>"},
    {"\uFF1D", "=", "<mo>=</mo>"},
};

const TGlyph* GlyphOf(const std::string& DisplayText) {
  for (const TGlyph& Glyph : Glyphs)
    if (DisplayText == Glyph.Drawn) return &Glyph;
  return nullptr;
}

// A sign drawn from any other text (a tree made by hand) is written as that text.
void AppendLatexSign(std::string& Out, const std::string& DisplayText) {
  if (const TGlyph* Glyph = GlyphOf(DisplayText))
    Out += Glyph->Latex;
  else if (!DisplayText.empty())
    AppendLatexText(Out, DisplayText);
}

void AppendMathMLSign(std::string& Out, const std::string& DisplayText) {
  if (const TGlyph* Glyph = GlyphOf(DisplayText)) {
    Out += Glyph->MathML;
  } else {
    Out += "<mo>";
    AppendMathMLContent(Out, DisplayText);
    Out += "</mo>";
  }
}

// What one output writes: its pieces of every kind (a member of TKind), what it
// writes around an operand the picture encloses, for an operand and for a
// sign, and the attributes that ask for the size around a resized operand.
struct TMarkup {
  TMarkupPieces TKind::*Pieces;
  std::string_view ParenOpen, ParenClose;
  void (*Operand)(std::string& Out, const std::string& DisplayText);
  void (*Sign)(std::string& Out, const std::string& DisplayText);
  std::string_view SizeAsAround;
};

constexpr TMarkup Latex = {&TKind::Latex,   "\\left(",       "\\right)",
                           AppendLatexText, AppendLatexSign, ""};

// A fraction's parts and an exponent at the size of the top level, in the
// display style, as the picture draws them.
constexpr TMarkup MathML = {&TKind::MathML,
                            "<mrow><mo stretchy=\"true\">(</mo>",
                            "<mo stretchy=\"true\">)</mo></mrow>",
                            AppendMathMLText,
                            AppendMathMLSign,
                            " displaystyle=\"true\" scriptlevel=\"0\""};

// Whether an infix node's left operand continues its chain: one row holds a
// chain of the same operator, "+" and "-" counting as one.
bool ContinuesChain(const TNode* Left, const TNode& Node) {
  if (!Left || KindOf(Left->Kind).Shape != TDrawnShape::Infix) return false;
  return Left->Kind == Node.Kind || (IsAdditive(Left) && IsAdditive(&Node));
}

// Writes a tree without recursion: a stack of what is still to be written,
// the next step on top. A node's step writes its Open piece and replaces
// itself by the steps of its parts.
void WriteTree(std::string& Out, const TNode* Root, const TMarkup& Markup) {
  struct TStep {
    enum TWhat : std::uint8_t { Node, Piece, Sign } What;
    bool Resized;  // the first step of a resized operand
    const TNode* Of;
    std::string_view Text;
  };
  std::vector<TStep> Steps{{TStep::Node, false, Root, {}}};
  const auto Push = [&](TStep::TWhat What, const TNode* Of, std::string_view Text = {},
                        bool Resized = false) {
    Steps.push_back({What, Resized, Of, Text});
  };
  // An operand's steps, pushed last part first, in parentheses where the
  // picture draws them.
  const auto PushOperand = [&](const TNode* Operand, TParens Parens, bool Resized) {
    Resized = Resized && !Markup.SizeAsAround.empty();
    if (!NeedsParens(Operand, Parens)) {
      Push(TStep::Node, Operand, {}, Resized);
      return;
    }
    Push(TStep::Piece, nullptr, Markup.ParenClose);
    Push(TStep::Node, Operand);
    Push(TStep::Piece, nullptr, Markup.ParenOpen, Resized);
  };
  while (!Steps.empty()) {
    const TStep Step = Steps.back();
    Steps.pop_back();
    // The attributes go into the start tag the step writes first.
    const std::size_t Start = Out.size();
    const auto Resize = [&] {
      if (Step.Resized) Out.insert(Out.find('>', Start), Markup.SizeAsAround);
    };
    if (Step.What == TStep::Piece) {
      Out += Step.Text;
      Resize();
      continue;
    }
    const TNode* Node = Step.Of;
    if (Step.What == TStep::Sign) {
      Markup.Sign(Out, Node->DisplayText);
      continue;
    }
    // A missing child is a blank place, as a placeholder is.
    const TKind& Kind = KindOf(Node ? Node->Kind : std::uint8_t{nkEmpty});
    const TMarkupPieces& Pieces = Kind.*Markup.Pieces;
    Out += Pieces.Open;
    const TOperandParens Drawn = Kind.Parens.Drawn;
    switch (Kind.Shape) {
      case TDrawnShape::Operand:
        Markup.Operand(Out, Node->DisplayText);
        break;
      case TDrawnShape::Blank:
      case TDrawnShape::Nothing:
        break;
      case TDrawnShape::Infix: {
        Push(TStep::Piece, nullptr, Pieces.Close);
        // The chain's links, last first, each with its own parentheses.
        for (const TNode* Link = Node;;) {
          const TOperandParens LinkDrawn = KindOf(Link->Kind).Parens.Drawn;
          PushOperand(Link->Right.get(), LinkDrawn.Right, false);
          Push(TStep::Sign, Link);
          const TNode* Left = Link->Left.get();
          if (!ContinuesChain(Left, *Node) || NeedsParens(Left, LinkDrawn.Left)) {
            PushOperand(Left, LinkDrawn.Left, false);
            break;
          }
          Link = Left;
        }
        break;
      }
      case TDrawnShape::Fraction:
      case TDrawnShape::Power:
        Push(TStep::Piece, nullptr, Pieces.Close);
        PushOperand(Node->Right.get(), Drawn.Right, Pieces.Resized.Right);
        Push(TStep::Piece, nullptr, Pieces.Middle);
        PushOperand(Node->Left.get(), Drawn.Left, Pieces.Resized.Left);
        break;
      case TDrawnShape::Prefix:
        Push(TStep::Piece, nullptr, Pieces.Close);
        PushOperand(Node->Left.get(), Drawn.Left, false);
        Push(TStep::Sign, Node);
        break;
      case TDrawnShape::Root:
        Push(TStep::Piece, nullptr, Pieces.Close);
        PushOperand(Node->Left.get(), Drawn.Left, false);
        break;
    }
    Resize();
  }
}

}  // namespace

std::string NodeToLatex(const TNode* Node) {
  std::string Out;
  WriteTree(Out, Node, Latex);
  return Out;
}

std::string NodeToMathML(const TNode* Node) {
  std::string Out = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" displaystyle=\"true\">";
  WriteTree(Out, Node, MathML);
  Out += "</math>";
  return Out;
}

std::string LineToLatex(const std::string& Line) {
  const std::unique_ptr<TNode> Tree = ParseFormulaLine(Line);
  return Tree ? NodeToLatex(Tree.get()) : std::string();
}

std::string LineToMathML(const std::string& Line) {
  const std::unique_ptr<TNode> Tree = ParseFormulaLine(Line);
  return Tree ? NodeToMathML(Tree.get()) : std::string();
}
