#include "Tokenizer.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The kind of the one-byte token a byte makes, or nkOperand for an operand byte.
// The blank is an operand byte here too; NextToken skips it in front of a token.
std::uint8_t TokenKind(unsigned char c) {
  switch (c) {
    case '(':
      return nkOpenParen;
    case ')':
      return nkCloseParen;
    case '*':
      return nkMultiply;
    case '+':
      return nkAdd;
    case '-':
      return nkSubtract;
    case '/':
      return nkDivide;
    case '=':
      return nkEquals;
    case '^':
      return nkPower;
    case '_':
      return nkNegate;
    case '|':
      return nkRoot;
    default:
      return nkOperand;
  }
}

// Position is a 32-bit index, so a line is read up to the last byte it can
// address; the rest of a longer line is as if it were not there.
constexpr std::int32_t kMaxPosition = std::numeric_limits<std::int32_t>::max();

std::int32_t ReadableLength(const std::string& source) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(source.size(), static_cast<std::size_t>(kMaxPosition - 1)));
}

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

bool ContinuesExpression(const TNode& token) {
  return token.Kind == nkAdd || token.Kind == nkSubtract || token.Kind == nkEquals;
}

bool ContinuesTerm(const TNode& token) {
  return token.Kind == nkMultiply || token.Kind == nkDivide || token.Kind == nkPower;
}

// The recursive descent over the tokens of one tokenizer, run on an explicit
// stack: Enter goes down into a rule until a primary yields a value, Resume
// hands a value to the rule waiting for it. The tokens are read in the same
// order, and the same tree is built, as by the recursive definitions.
class TParser {
 public:
  explicit TParser(TTokenizer& tokens) : Tokens(tokens) {}

  std::unique_ptr<TNode> Run(TRule rule) {
    std::unique_ptr<TNode> value = Enter(rule);
    while (!Frames.empty()) value = Resume(std::move(value));
    return value;
  }

 private:
  // Starts `rule`, descending through every rule that begins with a sub-rule,
  // and returns the value of the first primary that completes.
  std::unique_ptr<TNode> Enter(TRule rule) {
    for (;;) {
      switch (rule) {
        case TRule::Expression:
          Frames.push_back({TRule::Expression, nullptr});
          rule = TRule::Term;
          break;
        case TRule::Term:
          Frames.push_back({TRule::Term, nullptr});
          rule = TRule::Primary;
          break;
        case TRule::Primary: {
          std::unique_ptr<TNode> t = Tokens.NextToken();
          if (!t) return nullptr;
          switch (t->Kind) {
            case nkOpenParen:
              // The parenthesis leaves no node: its grouping is the tree's shape.
              t.reset();
              Frames.push_back({TRule::Primary, nullptr});
              rule = TRule::Expression;
              break;
            case nkSubtract:
            case nkAdd:
            case nkRoot:
              // A sign where an operand is expected is a prefix sign.
              if (t->Kind == nkSubtract) t->Kind = nkNegate;
              if (t->Kind == nkAdd) t->Kind = nkUnaryPlus;
              Frames.push_back({TRule::Primary, std::move(t)});
              rule = TRule::Primary;
              break;
            default:
              // An operand, and every other token where an operand is
              // expected ("_", ")", "*", "/", "^", "="), is a leaf.
              return t;
          }
          break;
        }
      }
    }
  }

  // Gives `value`, the result of the sub-rule just completed, to the rule on
  // top of the stack. Returns that rule's value when it completes (its frame
  // popped), or the value of the next primary when it goes on into a sub-rule.
  std::unique_ptr<TNode> Resume(std::unique_ptr<TNode> value) {
    TFrame& frame = Frames.back();
    switch (frame.Rule) {
      case TRule::Expression:
        return ResumeLoop(frame.Pending, std::move(value), ContinuesExpression, TRule::Term);
      case TRule::Term:
        return ResumeLoop(frame.Pending, std::move(value), ContinuesTerm, TRule::Primary);
      case TRule::Primary:
        break;
    }
    if (frame.Pending) {
      frame.Pending->Left = std::move(value);
      std::unique_ptr<TNode> sign = std::move(frame.Pending);
      Frames.pop_back();
      return sign;
    }
    // After "(" <expression>, the next token is taken as the closing
    // parenthesis, whatever it is; at the end of the line nothing is taken.
    Tokens.NextToken().reset();
    Frames.pop_back();
    return value;
  }

  // One turn of the loop of <expression> or <term>: `value` is the first
  // operand, or the Right of the pending operator. The next token, if an
  // operator of the level, takes what was built so far as its Left and waits
  // for its own Right; any other token is pushed back and ends the rule.
  std::unique_ptr<TNode> ResumeLoop(std::unique_ptr<TNode>& pending, std::unique_ptr<TNode> value,
                                    bool (*continues)(const TNode&), TRule operand) {
    std::unique_ptr<TNode> left;
    if (pending) {
      pending->Right = std::move(value);
      left = std::move(pending);
    } else {
      left = std::move(value);
    }
    std::unique_ptr<TNode> t = Tokens.NextToken();
    if (t && continues(*t)) {
      t->Left = std::move(left);
      pending = std::move(t);
      return Enter(operand);  // `pending` may dangle from here on
    }
    if (t) Tokens.PushBack(std::move(t));
    Frames.pop_back();
    return left;
  }

  TTokenizer& Tokens;
  std::vector<TFrame> Frames;
};

}  // namespace

TTokenizer::TTokenizer(const std::string& source) : Source(source) {}

TTokenizer::~TTokenizer() = default;

std::unique_ptr<TNode> TTokenizer::NextToken() {
  if (PushedBack) return std::move(PushedBack);
  const std::int32_t length = ReadableLength(Source);
  // Past the end every call moves one further; saturating keeps that defined.
  if (Position < kMaxPosition) ++Position;
  while (Position <= length && Source[Position - 1] == ' ') ++Position;
  if (Position > length) return nullptr;

  const unsigned char c = static_cast<unsigned char>(Source[Position - 1]);
  const std::uint8_t kind = TokenKind(c);
  if (kind != nkOperand) {
    auto token = std::make_unique<TNode>(kind);
    token->SetText(std::string(1, static_cast<char>(c)));
    return token;
  }
  // An operand runs up to the next token byte or the end of the line, blanks
  // included. Its first byte is no token byte, so setting the whole run at
  // once gives the same texts as appending it byte by byte.
  std::int32_t end = Position;
  while (end < length && TokenKind(static_cast<unsigned char>(Source[end])) == nkOperand) ++end;
  auto token = std::make_unique<TNode>(nkOperand);
  token->SetText(Source.substr(static_cast<std::size_t>(Position - 1),
                               static_cast<std::size_t>(end - Position + 1)));
  // Left on the operand's last byte, or one past the end of the line.
  Position = end < length ? end : length + 1;
  return token;
}

void TTokenizer::PushBack(std::unique_ptr<TNode> token) { PushedBack = std::move(token); }

std::unique_ptr<TNode> TTokenizer::Parse() {
  // <formula> = <expression>; the token that ends it stays pushed back.
  std::unique_ptr<TNode> root = ParseExpression();
  if (root) FillEmptyChildren(root.get());
  return root;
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
