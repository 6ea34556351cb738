#include "Tokenizer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>

namespace {

// The kind of the one-byte token each byte makes, or nkOperand for an operand
// byte. The blank is an operand byte here too; NextToken skips it in front of
// a token.
constexpr std::array<std::uint8_t, 256> TokenKinds = [] {
  std::array<std::uint8_t, 256> Kinds{};  // nkOperand
  Kinds['('] = nkOpenParen;
  Kinds[')'] = nkCloseParen;
  Kinds['*'] = nkMultiply;
  Kinds['+'] = nkAdd;
  Kinds['-'] = nkSubtract;
  Kinds['/'] = nkDivide;
  Kinds['='] = nkEquals;
  Kinds['^'] = nkPower;
  Kinds['_'] = nkNegate;
  Kinds['|'] = nkRoot;
  return Kinds;
}();

std::uint8_t TokenKind(unsigned char Byte) { return TokenKinds[Byte]; }

// Position is a 32-bit index, so a line is read up to the last byte it can
// address; the rest of a longer line is as if it were not there.
constexpr std::int32_t MaxPosition = std::numeric_limits<std::int32_t>::max();

std::int32_t ReadableLength(const std::string& Source) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(Source.size(), static_cast<std::size_t>(MaxPosition - 1)));
}

}  // namespace

TTokenizer::TTokenizer(const std::string& Source) : Source(Source) {}

TTokenizer::~TTokenizer() = default;

std::unique_ptr<TNode> TTokenizer::NextToken() {
  if (PushedBack) return std::move(PushedBack);
  const std::int32_t Length = ReadableLength(Source);
  // Past the end every call moves one further; saturating keeps that defined.
  if (Position < MaxPosition) ++Position;
  while (Position <= Length && Source[Position - 1] == ' ') ++Position;
  if (Position > Length) return nullptr;

  const unsigned char Byte = static_cast<unsigned char>(Source[Position - 1]);
  const std::uint8_t Kind = TokenKind(Byte);
  if (Kind != nkOperand) {
    auto Token = std::make_unique<TNode>(Kind);
    Token->SetText(std::string_view(&Source[static_cast<std::size_t>(Position - 1)], 1));
    return Token;
  }
  // An operand runs up to the next token byte or the end of the line, blanks
  // included. Its first byte is no token byte, so setting the whole run at
  // once gives the same texts as appending it byte by byte.
  std::int32_t End = Position;
  while (End < Length && TokenKind(static_cast<unsigned char>(Source[End])) == nkOperand) ++End;
  auto Token = std::make_unique<TNode>(nkOperand);
  Token->SetText(std::string_view(Source).substr(static_cast<std::size_t>(Position - 1),
                                                 static_cast<std::size_t>(End - Position + 1)));
  // Left on the operand's last byte, or one past the end of the line.
  Position = End < Length ? End : Length + 1;
  return Token;
}

void TTokenizer::PushBack(std::unique_ptr<TNode> Token) { PushedBack = std::move(Token); }
