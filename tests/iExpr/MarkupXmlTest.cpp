// The MathML output read back by an XML parser: well-formed, in the MathML
// namespace, of the elements and shapes MathML Core defines.

#include <gtest/gtest.h>

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "MarkupText.h"
#include "RandomTree.h"
#include "TreeBuilder.h"

namespace {

// Reads one MathML element tree and returns what is wrong with it, or "";
// Depth: how deep its elements nest, <math> counted.
std::string MathMLFault(const std::string& MathML, std::size_t& Depth) {
  Depth = 0;
  QXmlStreamReader Reader(QByteArray::fromStdString(MathML));
  struct TOpen {
    QString Name;
    int Children = 0;
  };
  std::vector<TOpen> Open;
  int Roots = 0;
  while (!Reader.atEnd()) {
    switch (Reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        const QString Name = Reader.name().toString();
        if (Reader.namespaceUri() != u"http://www.w3.org/1998/Math/MathML")
          return "outside the MathML namespace: " + Name.toStdString();
        static const QStringList Known = {"math",  "mrow", "mfrac", "msup",
                                          "msqrt", "mi",   "mn",    "mo"};
        if (!Known.contains(Name)) return "unknown element " + Name.toStdString();
        const QXmlStreamAttributes Attributes = Reader.attributes();
        // The picture keeps one size: the top level in the display style, and
        // a fraction's parts and an exponent at the size around them.
        const auto Value = [&](const char* Name) { return Attributes.value(QString(Name)); };
        const bool Sized =
            Value("displaystyle") == u"true" && (Open.empty() || Value("scriptlevel") == u"0");
        if (Open.empty()) {
          ++Roots;
          if (Name != u"math") return "the root is no <math>";
          if (!Sized) return "the top level not in the display style";
          if (Attributes.hasAttribute(QString("display"))) return "the placement is the reader's";
        } else {
          const QString& Parent = Open.back().Name;
          if (Parent == u"mi" || Parent == u"mn" || Parent == u"mo")
            return "an element inside a token";
          ++Open.back().Children;
          if ((Parent == u"mfrac" || (Parent == u"msup" && Open.back().Children == 2)) && !Sized)
            return "a part of " + Parent.toStdString() + " not at the size around it";
        }
        Open.push_back({Name});
        Depth = std::max(Depth, Open.size());
        break;
      }
      case QXmlStreamReader::EndElement: {
        const TOpen Element = Open.back();
        Open.pop_back();
        if ((Element.Name == u"mfrac" || Element.Name == u"msup") && Element.Children != 2)
          return Element.Name.toStdString() + " without exactly two children";
        if (Element.Name == u"math" && Element.Children != 1) return "math without one child";
        break;
      }
      case QXmlStreamReader::Characters:
        if (Open.empty() ||
            !(Open.back().Name == u"mi" || Open.back().Name == u"mn" || Open.back().Name == u"mo"))
          return "text outside a token";
        // XML white space in a token would be dropped or collapsed.
        for (const QChar C : Reader.text())
          if (C == u' ' || C == u'\t' || C == u'\n' || C == u'\r') return "white space in a token";
        break;
      default:
        break;
    }
  }
  if (Reader.hasError()) return "not well-formed: " + Reader.errorString().toStdString();
  return Roots == 1 ? "" : "not one root";
}

std::string MathMLFault(const std::string& MathML) {
  std::size_t Depth = 0;
  return MathMLFault(MathML, Depth);
}

// Trees of every kind with operand texts of arbitrary bytes.
TEST(TMarkupXmlTest, MathMLOfRandomTreesIsWellFormed) {
  std::mt19937 Random(1612);
  for (int Round = 0; Round < 3000; ++Round) {
    const std::unique_ptr<TNode> Tree = RandomTree(Random, 1 + Round % 8);
    const std::string MathML = NodeToMathML(Tree.get());
    EXPECT_EQ(MathMLFault(MathML), "") << MathML;
  }
}

// Every byte value, alone and after a letter, as an operand.
TEST(TMarkupXmlTest, EveryByteInAnOperandIsWellFormed) {
  for (int Byte = 0; Byte < 256; ++Byte) {
    for (const std::string& Text :
         {std::string(1, static_cast<char>(Byte)), "a" + std::string(1, static_cast<char>(Byte))}) {
      const std::unique_ptr<TNode> Tree = Finish(Add(Leaf(Text), Leaf("b")));
      const std::string MathML = NodeToMathML(Tree.get());
      EXPECT_EQ(MathMLFault(MathML), "") << Byte;
    }
  }
}

TEST(TMarkupXmlTest, DeepMathMLIsWellFormed) {
  std::unique_ptr<TNode> Tree = Leaf("x");
  for (int I = 0; I < 5000; ++I)
    Tree = I % 2 ? Div(std::move(Tree), Leaf("<&>")) : Neg(Add(Leaf("a"), std::move(Tree)));
  FillEmptyChildren(Tree.get());
  EXPECT_EQ(MathMLFault(NodeToMathML(Tree.get())), "");
}

// A chain of one operator is one row, however long: a default libxml2 refuses
// elements nested deeper than 256.
TEST(TMarkupXmlTest, LongChainsAreOneRow) {
  // The signs between 1,000 terms, in turn.
  for (const std::string Signs : {"+", "+-", "*", "="}) {
    SCOPED_TRACE(Signs);
    std::string Line = "a";
    for (std::size_t Term = 1; Term < 1000; ++Term)
      Line += Signs[Term % Signs.size()] + std::to_string(Term);
    const std::string MathML = LineToMathML(Line);
    std::size_t Depth = 0;
    EXPECT_EQ(MathMLFault(MathML, Depth), "");
    EXPECT_EQ(Depth, 3u);  // <math>, the row, a term
  }
}

}  // namespace
