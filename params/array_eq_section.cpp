/*
 * Turns the ArrayEQ section of a design into rows and serves lookups from a process-wide sorted
 * table. ReadArrayEQSection parses each statement into a row; CreateArrayEQParamSet copies and
 * sorts those rows; Install replaces ArrayEQLookupTable with a copy of them; LookupArrayEQ
 * binary-searches that table. Lookups see only the rows of the most recent successful Install.
 */
#include "params/array_eq_section.h"

#include <algorithm>
#include <new>
#include <utility>

#include "config/section_splitter.h"
#include "config/trace_log.h"

namespace {

using RowRange = std::pair<const ArrayEQParam*, const ArrayEQParam*>;

// Orders rows by key, then A, ignoring B, C and D. Both stable_sort and lower_bound use it, so
// rows equal in key and A stay in input order, and a lookup reaches the first of them.
bool RowLess(const ArrayEQParam& x, const ArrayEQParam& y) {
  return x.key < y.key || (x.key == y.key && x.a < y.a);
}

// The rows the array equalisers look their values up in; the last installed
// set's, for the whole process.
std::vector<ArrayEQParam> ArrayEQLookupTable;

class ArrayEQParamSet : public RCObjectRootEx<RCObjectSingleThreadModel>, public IArrayEQParamSet {
 public:
  virtual ~ArrayEQParamSet() = default;

  // On allocation failure this returns false before sorting.
  bool Init(const RowRange& range) {
    try {
      rows_.assign(range.first, range.second);
    } catch (const std::bad_alloc&) {
      return false;
    }
    std::stable_sort(rows_.begin(), rows_.end(), RowLess);
    return true;
  }

  // Once the swap is done, the previous rows are freed when copy leaves scope, so pointers that
  // LookupArrayEQ returned earlier are no longer good.
  bool Install() override {
    // Copied aside first, so that a failed copy leaves the table as it was.
    try {
      std::vector<ArrayEQParam> copy(rows_);
      ArrayEQLookupTable.swap(copy);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

 private:
  std::vector<ArrayEQParam> rows_;
};

}  // namespace

bool CreateArrayEQParamSet(const ArrayEQParam* first, const ArrayEQParam* end,
                           Ref<IArrayEQParamSet>* out) {
  // A null first is accepted only with a null end, giving an empty set; otherwise end must not
  // come before first, so (rows + 2, rows) is refused.
  if (first == nullptr ? end != nullptr : end < first) return false;
  return CreateObject<RCObject2<ArrayEQParamSet, RowRange>>(RowRange{first, end}, out);
}

const float* LookupArrayEQ(int32_t key, float value) {
  // The probe's B, C and D are never compared. lower_bound finds the first row not below (key,
  // value). With rows (3,30), (3,60) and (4,10), the call (3, 45) finds (3,60) and (3, 70) finds
  // (4,10).
  ArrayEQParam probe{key, value, {0.0f, 0.0f, 0.0f}};
  auto it = std::lower_bound(ArrayEQLookupTable.begin(), ArrayEQLookupTable.end(), probe, RowLess);
  if (it == ArrayEQLookupTable.end()) return nullptr;
  return it->bcd;
}

// A key written with a fraction, such as 1.5, fails ReadInt. The four numbers may be separated by
// any punctuation mark, and *row is written only after the group has been checked to its end.
bool ParseArrayEQStatement(ConfigTextCursor statement, ArrayEQParam* row) {
  ConfigTextCursor group;
  if (!statement.ReadGroup(nullptr, &group)) return false;
  int32_t key = 0;
  if (!group.ReadInt(&key)) return false;
  float numbers[4] = {};
  for (float& number : numbers) {
    if (!group.ReadPunct(nullptr) || !group.ReadFloat(&number)) return false;
  }
  if (!group.AtEnd()) return false;
  *row = ArrayEQParam{key, numbers[0], {numbers[1], numbers[3], numbers[2]}};
  return true;
}

// A failed statement is counted and skipped, so the good rows are still appended to whatever *rows
// already held.
bool ReadArrayEQSection(const std::map<std::string, ConfigTextCursor>& sections,
                        std::vector<ArrayEQParam>* rows) {
  auto it = sections.find("ArrayEQ");
  if (it == sections.end()) {
    WriteLog("No ArrayEQ section.\n");
    return true;
  }
  std::vector<ConfigTextCursor> statements;
  if (!SplitStatements(it->second, statements)) return false;
  int32_t failed = 0;
  for (const ConfigTextCursor& statement : statements) {
    ArrayEQParam row;
    if (!ParseArrayEQStatement(statement, &row)) {
      ++failed;
      continue;
    }
    rows->push_back(row);
  }
  return failed == 0;
}
