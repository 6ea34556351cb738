// The parser's operations of TTokenizer: a recursive descent over three levels
// (prefix signs, "*" "/" "^", "+" "-" "="), each level grouping from the left.

#include <utility>
#include <vector>

#include "Scratch.h"
#include "Tokenizer.h"

namespace {

// The rules of the grammar, and the frames that stand for them: a frame is a
// rule waiting for the value of a sub-rule. Together the frames are the call
// stack of a recursive descent, kept on the heap so that the depth of nesting
// is bounded by memory alone.
enum class TRule : std::uint8_t {
  // <expression> = <term> {("+" | "-" | "=") <term>}
  // Pending: null while the first term is read; otherwise the operator whose
  // Left is set and whose Right is the term being read.
  Expression,
  // <term> = <primary> {("*" | "/" | "^") <primary>}
  // Pending: as for Expression, with primaries.
  Term,
  // <primary> = ("-" | "+" | "|") <primary> | "(" <expression> <any token> | <leaf>
  // Pending: the prefix sign whose operand is being read, or null while the
  // expression after a "(" is read.
  Primary,
};

struct TFrame {
  TRule Rule;
  std::unique_ptr<TNode> Pending;
};

bool ContinuesExpression(const TNode& Token) {
  return Token.Kind == nkAdd || Token.Kind == nkSubtract || Token.Kind == nkEquals;
}

bool ContinuesTerm(const TNode& Token) {
  return Token.Kind == nkMultiply || Token.Kind == nkDivide || Token.Kind == nkPower;
}

// The recursive descent over the tokens of one tokenizer, run on an explicit
// stack: Enter goes down into a rule until a primary yields a value, Resume
// hands a value to the rule waiting for it. The tokens are read in the same
// order, and the same tree is built, as by the recursive definitions.
class TParser {
 public:
  explicit TParser(TTokenizer& Tokens) : FTokens(Tokens) {}

  std::unique_ptr<TNode> Run(TRule Rule) {
    std::unique_ptr<TNode> Value = Enter(Rule);
    while (!FFrames.empty()) Value = Resume(std::move(Value));
    return Value;
  }

 private:
  // Starts `Rule`, descending through every rule that begins with a sub-rule,
  // and returns the value of the first primary that completes.
  std::unique_ptr<TNode> Enter(TRule Rule) {
    for (;;) {
      switch (Rule) {
        case TRule::Expression:
          FFrames.push_back({TRule::Expression, nullptr});
          Rule = TRule::Term;
          break;
        case TRule::Term:
          FFrames.push_back({TRule::Term, nullptr});
          Rule = TRule::Primary;
          break;
        case TRule::Primary: {
          std::unique_ptr<TNode> Token = FTokens.NextToken();
          if (!Token) return nullptr;
          switch (Token->Kind) {
            case nkOpenParen:
              // The parenthesis leaves no node: its grouping is the tree's shape.
              Token.reset();
              FFrames.push_back({TRule::Primary, nullptr});
              Rule = TRule::Expression;
              break;
            case nkSubtract:
            case nkAdd:
            case nkRoot:
              // A sign where an operand is expected is a prefix sign.
              if (Token->Kind == nkSubtract) Token->Kind = nkNegate;
              if (Token->Kind == nkAdd) Token->Kind = nkUnaryPlus;
              FFrames.push_back({TRule::Primary, std::move(Token)});
              Rule = TRule::Primary;
              break;
            default:
              // An operand, and every other token where an operand is
              // expected ("_", ")", "*", "/", "^", "="), is a leaf.
              return Token;
          }
          break;
        }
      }
    }
  }

  // Gives `Value`, the result of the sub-rule just completed, to the rule on
  // top of the stack. Returns that rule's value when it completes (its frame
  // popped), or the value of the next primary when it goes on into a sub-rule.
  std::unique_ptr<TNode> Resume(std::unique_ptr<TNode> Value) {
    switch (FFrames.back().Rule) {
      case TRule::Expression:
        return ResumeLoop(std::move(Value), ContinuesExpression, TRule::Term);
      case TRule::Term:
        return ResumeLoop(std::move(Value), ContinuesTerm, TRule::Primary);
      case TRule::Primary:
        break;
    }
    std::unique_ptr<TNode> Sign = std::move(FFrames.back().Pending);
    FFrames.pop_back();
    if (Sign) {
      Sign->Left = std::move(Value);
      return Sign;
    }
    // After "(" <expression>, the next token is taken as the closing
    // parenthesis, whatever it is; at the end of the line nothing is taken.
    FTokens.NextToken().reset();
    return Value;
  }

  // One turn of the loop of <expression> or <term> on top of the stack: `Value`
  // is the first operand, or the Right of the pending operator. The next token,
  // if an operator of the level, takes what was built so far as its Left and
  // waits for its own Right; any other token is pushed back and ends the rule.
  std::unique_ptr<TNode> ResumeLoop(std::unique_ptr<TNode> Value, bool (*Continues)(const TNode&),
                                    TRule Operand) {
    std::unique_ptr<TNode> Left = std::move(FFrames.back().Pending);
    if (Left) {
      Left->Right = std::move(Value);
    } else {
      Left = std::move(Value);
    }
    std::unique_ptr<TNode> Token = FTokens.NextToken();
    if (Token && Continues(*Token)) {
      Token->Left = std::move(Left);
      FFrames.back().Pending = std::move(Token);
      return Enter(Operand);
    }
    if (Token) FTokens.PushBack(std::move(Token));
    FFrames.pop_back();
    return Left;
  }

  TTokenizer& FTokens;
  TScratch<TFrame> FFramesKept;
  TScratchVector<TFrame>& FFrames = *FFramesKept;
};

}  // namespace

std::unique_ptr<TNode> TTokenizer::Parse() {
  // <formula> = <expression>; the token that ends it stays pushed back.
  std::unique_ptr<TNode> Root = ParseExpression();
  if (Root) FillEmptyChildren(Root.get());
  return Root;
}

std::unique_ptr<TNode> TTokenizer::ParseExpression() {
  // <expression> = <term> {("+" | "-" | "=") <term>}
  return TParser(*this).Run(TRule::Expression);
}

std::unique_ptr<TNode> TTokenizer::ParseTerm() {
  // <term> = <primary> {("*" | "/" | "^") <primary>}
  return TParser(*this).Run(TRule::Term);
}

std::unique_ptr<TNode> TTokenizer::ParsePrimary() {
  // <primary> = ("-" | "+" | "|") <primary> | "(" <expression> <any token> | <leaf>
  return TParser(*this).Run(TRule::Primary);
}
