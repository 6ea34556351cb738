#pragma once

// Random expression trees for property tests: every kind code (an unknown one
// included), leaves of operator kinds, and operand texts of arbitrary bytes,
// completed with placeholders as the parser leaves a tree. Deterministic for a
// given generator state.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Node.h"

// An operand text: mostly a word or a number, sometimes any bytes at all.
inline std::string RandomOperandText(std::mt19937& Random) {
  static const char* const Words[] = {"a",    "x",   "12",           "3.14",    "ab c", "#$%&",
                                      "{}",   "~^_", "\\frac",       "\\left(", "<&>",  ",;:!?",
                                      "'\"`", "a ",  "\u5909\u6570", "e\u0301", "\xC3", "\xFF"};
  std::uniform_int_distribution<int> Pick(0, 3);
  if (Pick(Random) != 0) {
    return Words[std::uniform_int_distribution<std::size_t>(0, std::size(Words) - 1)(Random)];
  }
  std::string Text(std::uniform_int_distribution<int>(0, 6)(Random), '\0');
  for (char& Byte : Text)
    Byte = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(Random));
  return Text;
}

// A complete tree of at most MaxDepth levels below the root.
inline std::unique_ptr<TNode> RandomTree(std::mt19937& Random, int MaxDepth) {
  static const std::uint8_t Inner[] = {nkAdd,    nkSubtract, nkMultiply,  nkDivide, nkPower,
                                       nkEquals, nkNegate,   nkUnaryPlus, nkRoot};
  static const char* const InnerText[] = {"+", "-", "*", "/", "^", "=", "-", "+", "|"};
  // A slot still to be filled, and how deep it lies.
  struct TSlot {
    std::unique_ptr<TNode>* Place;
    int Depth;
  };
  std::unique_ptr<TNode> Root;
  std::vector<TSlot> Slots{{&Root, 0}};
  while (!Slots.empty()) {
    const TSlot Slot = Slots.back();
    Slots.pop_back();
    const int Roll = std::uniform_int_distribution<int>(0, 99)(Random);
    if (Slot.Depth >= MaxDepth || Roll < 25) {
      auto Leaf = std::make_unique<TNode>(nkOperand);
      Leaf->SetText(RandomOperandText(Random));
      *Slot.Place = std::move(Leaf);
    } else if (Roll < 33) {
      // A placeholder, or a leaf the parser makes of a token where an operand
      // belongs, or a kind no tokenizer makes.
      static const std::uint8_t Odd[] = {nkEmpty,  nkCloseParen, nkOpenParen, nkMultiply,
                                         nkDivide, nkPower,      nkEquals,    13};
      static const char* const OddText[] = {"", ")", "(", "*", "/", "^", "=", "?"};
      const std::size_t Pick = std::uniform_int_distribution<std::size_t>(0, 7)(Random);
      auto Leaf = std::make_unique<TNode>(Odd[Pick]);
      Leaf->SetText(OddText[Pick]);
      *Slot.Place = std::move(Leaf);
    } else {
      const std::size_t Pick = std::uniform_int_distribution<std::size_t>(0, 8)(Random);
      auto Node = std::make_unique<TNode>(Inner[Pick]);
      Node->SetText(InnerText[Pick]);
      TNode* Raw = Node.get();
      *Slot.Place = std::move(Node);
      if (Pick < 6) Slots.push_back({&Raw->Right, Slot.Depth + 1});
      Slots.push_back({&Raw->Left, Slot.Depth + 1});
    }
  }
  FillEmptyChildren(Root.get());
  return Root;
}
