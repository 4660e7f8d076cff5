/*
 * With ZZPROBE set in the environment, prints the works linked in the work lists as each test
 * starts and ends, one line per work with its list number and type name. The listener registers
 * itself during static initialisation, ahead of the tests.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include "high/work/CWorkMove.h"
#include "high/work/CWork.h"
namespace {
class ProbeListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override { Dump("start", info); }
  void OnTestEnd(const ::testing::TestInfo& info) override { Dump("end", info); }
  void Dump(const char* when, const ::testing::TestInfo& info) {
    if (getenv("ZZPROBE") == nullptr) return;
    for (int list = 0; list < WORK_LIST_NUM; ++list)
      for (CWork* w = gWorkMove.GetHead(list); w; w = w->GetNext())
        printf("ZZPROBE %s %s.%s list %d %s\n", when, info.test_suite_name(), info.name(), list, typeid(*w).name());
  }
};
const bool gOn = [] { ::testing::UnitTest::GetInstance()->listeners().Append(new ProbeListener); return true; }();
}
