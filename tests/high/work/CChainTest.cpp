/*
 * Checks a doubly linked chain whose links live in the nodes themselves, with the nodes owned by
 * the caller. Adding and removing must keep both directions consistent, clear the links of a node
 * that leaves, and update head and tail when the last one goes.
 */
#include "high/work/CChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Follows only the next links, so the tests check GetPrev separately. It ends at a null link and
// would run forever on a chain that loops.
std::vector<CChainNode*> Walk(const CChain& chain) {
  std::vector<CChainNode*> nodes;
  for (CChainNode* n = chain.GetHead(); n != nullptr; n = n->GetNext()) nodes.push_back(n);
  return nodes;
}

TEST(CChainTest, AddAndRemoveKeepBothDirectionsLinked) {
  CChain chain;
  CChainNode a, b, c;
  EXPECT_EQ(chain.AddTail(&a), &a);
  chain.AddTail(&b);
  chain.AddTail(&c);
  EXPECT_EQ(Walk(chain), (std::vector<CChainNode*>{&a, &b, &c}));
  EXPECT_EQ(c.GetPrev(), &b);

  EXPECT_EQ(chain.Remove(&b), &b);
  EXPECT_EQ(b.GetPrev(), nullptr);
  EXPECT_EQ(b.GetNext(), nullptr);
  EXPECT_EQ(a.GetNext(), &c);
  EXPECT_EQ(c.GetPrev(), &a);

  chain.Remove(&a);
  EXPECT_EQ(chain.GetHead(), &c);
  chain.Remove(&c);  // the only node: the chain is empty
  EXPECT_EQ(chain.GetHead(), nullptr);
  EXPECT_EQ(chain.GetTail(), nullptr);
}

TEST(CChainTest, RemoveAllAndForeignNodes) {
  CChain chain, other;
  chain.RemoveAll();  // nothing to do on an empty chain
  EXPECT_EQ(chain.GetHead(), nullptr);

  CChainNode a, b, stranger;
  chain.AddTail(&a);
  chain.AddTail(&b);
  other.AddTail(&stranger);
  // A node of another chain is refused and nothing changes.
  chain.Remove(&stranger);
  EXPECT_EQ(other.GetHead(), &stranger);
  EXPECT_EQ(Walk(chain), (std::vector<CChainNode*>{&a, &b}));

  chain.RemoveAll();
  EXPECT_EQ(chain.GetHead(), nullptr);
  EXPECT_EQ(chain.GetTail(), nullptr);
  EXPECT_EQ(a.GetNext(), nullptr);
  EXPECT_EQ(b.GetPrev(), nullptr);
}

TEST(CChainTest, AppendingTheLastNodeAgainLeavesTheChainAsItWas) {
  CChain chain;
  CChainNode a, b;
  chain.AddTail(&a);
  EXPECT_EQ(chain.AddTail(&a), &a);  // the only node
  // Linking the tail behind itself would make it its own successor. ASSERT stops the test here,
  // before Walk could circle endlessly.
  ASSERT_EQ(a.GetNext(), nullptr);
  EXPECT_EQ(a.GetPrev(), nullptr);
  chain.AddTail(&b);
  chain.AddTail(&b);  // the last of two
  // Guards the Walk below in the same way, now with a node in front of the tail.
  ASSERT_EQ(b.GetNext(), nullptr);
  EXPECT_EQ(b.GetPrev(), &a);
  EXPECT_EQ(Walk(chain), (std::vector<CChainNode*>{&a, &b}));
  chain.Remove(&b);
  EXPECT_EQ(Walk(chain), (std::vector<CChainNode*>{&a}));
  chain.RemoveAll();
}

}  // namespace
