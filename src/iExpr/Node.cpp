#include "Node.h"

#include <new>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Scratch.h"

// Under AddressSanitizer every node is allocated on its own, so that a node
// used after it was freed is caught.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_NODE_CHUNKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_NODE_CHUNKS 0
#endif
#endif
#ifndef QUORVEL_NODE_CHUNKS
#define QUORVEL_NODE_CHUNKS 1
#endif

namespace {

struct TFreeNode {
  TFreeNode* Next;
};

// Nodes are handed out in address order from chunks kept from one tree to the
// next: when the last node is freed (a render frees its whole tree) the next
// node starts at the first chunk again, so that the nodes of a tree lie in
// the order it is read and written. Nodes freed while others live are reused
// first. Nodes are made and freed by one thread at a time. Trivially
// destructible and constant-initialized, so that it is reached without a
// guard and never destroyed: trees may be freed while the program's statics
// are.
class TNodeArena {
 public:
  void* Allocate() {
    if (FFree) {
      TFreeNode* Slot = FFree;
      FFree = Slot->Next;
      ++FLive;
      return Slot;
    }
    if (FSlot == NodesPerChunk) {
      ++FChunk;
      FSlot = 0;
    }
    if (FChunk == FChunkCount) AddChunk();
    ++FLive;
    return FChunks[FChunk] + FSlot++ * sizeof(TNode);
  }

  void Free(void* Node) noexcept {
    if (--FLive > 0) {
      auto* Slot = static_cast<TFreeNode*>(Node);
      Slot->Next = FFree;
      FFree = Slot;
      return;
    }
    FFree = nullptr;
    FChunk = 0;
    FSlot = 0;
    // A tree of more than 3 million nodes (a line of several megabytes) does
    // not keep its room for good.
    while (FChunkCount > MaxChunksKept) ::operator delete(FChunks[--FChunkCount]);
  }

 private:
  void AddChunk() {
    // Room in the list first, so that a chunk is never lost to a failing
    // allocation; and doubled, since each list given up stays behind as a
    // hole in the heap.
    if (FChunkCount == FChunkCapacity) {
      const std::size_t Capacity = 2 * FChunkCapacity + 16;
      char** Chunks = static_cast<char**>(::operator new(Capacity * sizeof(char*)));
      for (std::size_t I = 0; I < FChunkCount; ++I) Chunks[I] = FChunks[I];
      ::operator delete(FChunks);
      FChunks = Chunks;
      FChunkCapacity = Capacity;
    }
    FChunks[FChunkCount] = static_cast<char*>(::operator new(NodesPerChunk * sizeof(TNode)));
    ++FChunkCount;
  }

  static constexpr std::size_t NodesPerChunk = 2048;
  static constexpr std::size_t MaxChunksKept =
      (std::size_t{256} << 20) / (NodesPerChunk * sizeof(TNode));
  char** FChunks = nullptr;
  std::size_t FChunkCount = 0;
  std::size_t FChunkCapacity = 0;
  std::size_t FChunk = 0;  // where the next new node goes
  std::size_t FSlot = 0;
  std::size_t FLive = 0;
  TFreeNode* FFree = nullptr;
};

static_assert(std::is_trivially_destructible_v<TNodeArena>);
constinit TNodeArena Arena;
std::size_t Live = 0;

}  // namespace

void* TNode::operator new(std::size_t Size) {
  void* Node =
      !QUORVEL_NODE_CHUNKS || Size != sizeof(TNode) ? ::operator new(Size) : Arena.Allocate();
  ++Live;
  return Node;
}

std::size_t TNode::LiveNodes() { return Live; }

namespace {

// The room of a node of type TNode, allocated with its operator new.
void ReleaseNode(void* Node) noexcept {
  --Live;
  if (QUORVEL_NODE_CHUNKS) {
    Arena.Free(Node);
  } else {
    ::operator delete(Node);
  }
}

// What a string holds without room of its own. Not a constant: Clang cannot
// evaluate GCC's std::string at compile time. Read before it is set (by a static
// of another file), it is 0, and a short text's room is then only given up.
const std::size_t SmallTextCapacity = std::string().capacity();

}  // namespace

void TNode::operator delete(void* Node, std::size_t Size) noexcept {
  if (!Node) return;
  if (Size == sizeof(TNode)) {
    ReleaseNode(Node);
    return;
  }
  --Live;
  ::operator delete(Node);
}

// Text and DisplayText start empty, as SetText of the empty text leaves them.
TNode::TNode(std::uint8_t Kind) : TNodeFields(Kind) {}

namespace {

// Tears down the subtrees Top and Rest, released from a node being destroyed,
// without recursion and without allocating (a destructor must not fail).
// While the top node has a Left child, a right rotation makes that child the
// top; a top without Left is freed and its Right becomes the top. A rotation
// adds one node to the right path from the top, and a node leaves that path
// only when it is freed, so there are fewer rotations than nodes. Raw pointers
// keep each step to a few moves.
void FreeSubtrees(TNode* Top, TNode* Rest) noexcept {
  for (;;) {
    if (!Top) {
      if (!Rest) return;
      Top = Rest;
      Rest = nullptr;
    }
    if (TNode* Below = Top->Left.release()) {
      Top->Left.reset(Below->Right.release());
      Below->Right.reset(Top);
      Top = Below;
      continue;
    }
    TNode* Next = Top->Right.release();
    // Childless now. A plain node, what trees are made of, is then released
    // without a call of its destructor, which would only free its text's room;
    // any other node through its own destructor.
    if (typeid(*Top) == typeid(TNode)) {
      if (Top->Text.capacity() > SmallTextCapacity) std::string().swap(Top->Text);
      ReleaseNode(Top);
    } else {
      delete Top;
    }
    Top = Next;
  }
}

}  // namespace

TNode::~TNode() {
  if (Left || Right) FreeSubtrees(Left.release(), Right.release());
}

static_assert(std::is_standard_layout_v<TNodeFields>);
static_assert(sizeof(TNode) <= 64);

const std::string& TDisplayText::Glyph(std::uint8_t Code) {
  // Made at first use, so that a node drawn by another file's static finds them.
  static const std::string Glyphs[] = {"\u00D7", "\uFF0B", "\uFF0D", "\uFF1D"};
  return Glyphs[Code - 1];
}

void TNode::SetText(std::string_view Value) {
  Text = Value;
  DisplayText.FGlyph = 0;
  if (Value.size() != 1) return;
  switch (Value[0]) {
    case '*':
      DisplayText.FGlyph = 1;
      break;
    case '+':
      DisplayText.FGlyph = 2;
      break;
    case '-':
    case '_':
      DisplayText.FGlyph = 3;
      break;
    case '=':
      DisplayText.FGlyph = 4;
      break;
    default:
      break;
  }
}

void FillEmptyChildren(TNode* Node) {
  // The order differs from the recursive definition's, the result does not. A
  // childless child is completed at once and one child with children is gone
  // into next; only a node with two such children leaves one, its Left, on the
  // stack. So a chain of operators grouped from the left (a+b*c+b*c+…, what
  // long lines are made of) or with leaves on the left (a^(a^(…))) needs no
  // stack however long it is.
  TScratch<TNode*> Pending;
  for (;;) {
    TNode* Next = nullptr;
    for (std::unique_ptr<TNode>* Child : {&Node->Left, &Node->Right}) {
      if (!*Child) {
        *Child = std::make_unique<TNode>(nkEmpty);
      } else if (TNode* Inner = Child->get(); !Inner->Left && !Inner->Right) {
        Inner->Left = std::make_unique<TNode>(nkEmpty);
        Inner->Right = std::make_unique<TNode>(nkEmpty);
      } else {
        if (Next) Pending->push_back(Next);
        Next = Inner;
      }
    }
    if (!Next) {
      if (Pending->empty()) return;
      Next = Pending->back();
      Pending->pop_back();
    }
    Node = Next;
  }
}
