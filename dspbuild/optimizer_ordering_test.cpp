#include "dspbuild/optimizer_ordering.h"

#include <gtest/gtest.h>

#include <map>

#include "dspbuild/optimizer_test_doubles.h"
#include "config/log_capture.h"

using namespace optimizer_doubles;

namespace {

// Ranges by module name after Sort; empty when Sort fails.
std::map<std::string, int32_t> Ranges(const Design& design, std::vector<std::string>* order = nullptr) {
  std::vector<Optimizer::OptimizerEntry> entries;
  for (IQuantizedModule* m : design.List()) entries.push_back({m, -1});
  if (!Optimizer::Sort(&entries)) return {};
  std::map<std::string, int32_t> ranges;
  for (auto& e : entries) {
    ranges[e.module->GetName()] = e.range;
    if (order) order->push_back(e.module->GetName());
  }
  return ranges;
}

TEST(OptimizerOrdering, FeedersComeFirstAndGroupsGather) {
  struct Case {
    const char* name;
    std::vector<ModuleDef> modules;
    std::vector<Join> joins;
    std::map<std::string, int32_t> ranges;
  };
  const Case cases[] = {
      {"inputs only", {{"in1", 1}, {"in2", 1}, {"in3", 1}}, {}, {{"in1", 0}, {"in2", 0}, {"in3", 0}}},
      {"input, filter, output",
       {{"a_in", 1}, {"b_flt", 10}, {"c_out", 65}},
       {{"a_in.B1", "b_flt.A1"}, {"b_flt.B1", "c_out.A1"}},
       {{"a_in", 0}, {"b_flt", 1}, {"c_out", 2}}},
      // A filter chain is taken in one pick, one step per filter, and the
      // next pick starts after it; the cheaper gain goes before it.
      {"filter chain in one pick",
       {{"f1", 12}, {"f2", 8}, {"f3", 34}, {"g", 2, {}, 1, 0}, {"in", 1}, {"out", 65}},
       {{"in.B1", "f1.A1"}, {"in.B1", "g.A1"}, {"f1.B1", "f2.A1"}, {"f2.B1", "f3.A1"}, {"f3.B1", "out.A1"}},
       {{"in", 0}, {"g", 1}, {"f1", 2}, {"f2", 3}, {"f3", 4}, {"out", 5}}},
      // Inputs are taken first whatever else is ready, all in one pick.
      {"inputs before everything",
       {{"a_gen", 36, {}, 0, 1}, {"b_in", 1}, {"c_in", 1}},
       {},
       {{"b_in", 0}, {"c_in", 0}, {"a_gen", 1}}},
      {"parallel filters share a step",
       {{"in", 1}, {"fa", 5}, {"fb", 44}, {"out", 65, {}, 2, 0}},
       {{"in.B1", "fa.A1"}, {"in.B1", "fb.A1"}, {"fa.B1", "out.A1"}, {"fb.B1", "out.A2"}},
       {{"in", 0}, {"fa", 1}, {"fb", 1}, {"out", 2}}},
      // Weight 0 (types 0 and 60) costs nothing: taken before a cheaper-
      // looking gain; among equals the one nearest the front goes first.
      {"weightless modules first",
       {{"a_gain", 2, {}, 0, 1}, {"b_gpo", 60, {}, 0, 1}, {"c_flt0", 0, {}, 0, 1}},
       {},
       {{"b_gpo", 0}, {"c_flt0", 1}, {"a_gain", 2}}},
      // Two delays apart in the graph share a step; the one fed by a delay
      // comes a step later.
      {"chained members of a group wait",
       {{"in", 1}, {"d1", 40}, {"d2", 40}, {"d3", 40}},
       {{"in.B1", "d1.A1"}, {"in.B1", "d2.A1"}, {"d1.B1", "d3.A1"}},
       {{"in", 0}, {"d1", 1}, {"d2", 1}, {"d3", 2}}},
      // A gain two joins ahead of another (through a module of another
      // group) can never share its step, so it does not count in the first
      // gain's cost: that gain goes before the dearer filter.
      {"a member two joins on does not count",
       {{"in", 1}, {"g1", 2}, {"x", 35}, {"g2", 2}, {"f", 10}},
       {{"in.B1", "g1.A1"}, {"g1.B1", "x.A1"}, {"x.B1", "g2.A1"}, {"in.B1", "f.A1"}},
       {{"in", 0}, {"g1", 1}, {"x", 2}, {"g2", 3}, {"f", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design(c.modules, c.joins);
    EXPECT_EQ(Ranges(design), c.ranges);
  }
}

TEST(OptimizerOrdering, SortsByRangeThenType) {
  Design design({{"fa", 20}, {"fb", 5}, {"in", 1}, {"out", 65, {}, 2, 0}},
                {{"in.B1", "fa.A1"}, {"in.B1", "fb.A1"}, {"fa.B1", "out.A1"}, {"fb.B1", "out.A2"}});
  std::vector<std::string> order;
  auto ranges = Ranges(design, &order);
  ASSERT_FALSE(ranges.empty());
  // Both filters run in step 1: the smaller filter type first.
  EXPECT_EQ(order, (std::vector<std::string>{"in", "fb", "fa", "out"}));
}

TEST(OptimizerOrdering, JoinsInALoopCannotBeOrdered) {
  struct Case {
    const char* name;
    std::vector<ModuleDef> modules;
    std::vector<Join> joins;
  };
  const Case cases[] = {
      {"both ways", {{"in", 1}, {"a", 2, {}, 2}, {"b", 2}}, {{"in.B1", "a.A1"}, {"a.B1", "b.A1"}, {"b.B1", "a.A2"}}},
      {"round three", {{"a", 2}, {"b", 40}, {"c", 10}}, {{"a.B1", "b.A1"}, {"b.B1", "c.A1"}, {"c.B1", "a.A1"}}},
      {"onto itself", {{"in", 1}, {"a", 2, {}, 2}}, {{"in.B1", "a.A1"}, {"a.B1", "a.A2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design design(c.modules, c.joins);
    EXPECT_TRUE(Ranges(design).empty());
  }
}

TEST(OptimizerOrdering, RefusesATypeOutsideTheScheduleTable) {
  for (int32_t type : {-1, 66, 1000}) {
    SCOPED_TRACE(type);
    Design design({{"in", 1}, {"x", type}}, {{"in.B1", "x.A1"}});
    EXPECT_TRUE(Ranges(design).empty());
  }
  Optimizer::ScheduleGroupRow row{};
  ASSERT_TRUE(Optimizer::LookUpScheduleGroup(44, &row));
  EXPECT_EQ(row.group, 32);
  EXPECT_EQ(row.weight, 6);
  ASSERT_TRUE(Optimizer::LookUpScheduleGroup(53, &row));
  EXPECT_EQ(row.group, 53);
  EXPECT_EQ(row.weight, 2);
}

TEST(OptimizerOrdering, TracesPicksAndTheSortedRanges) {
  Design design({{"in", 1}, {"flt", 10}, {"out", 65}}, {{"in.B1", "flt.A1"}, {"flt.B1", "out.A1"}});
  LogCapture log;
  ASSERT_FALSE(Ranges(design).empty());
  EXPECT_EQ(log.Text(),
            "\n  picking up ... :in"
            "\n  picking up ... :flt"
            "\n  picking up ... :out"
            "After sorting\n"
            "  range(in             ) : [  0]\n"
            "  range(flt            ) : [  1]\n"
            "  range(out            ) : [  2]\n");
}

}  // namespace
