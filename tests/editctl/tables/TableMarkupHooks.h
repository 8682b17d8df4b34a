// The table hooks of the markup readers and writers, for the markup and table suites:
// the suites run with the hooks the library installs at start, installed by the same
// function; a test of the fallbacks takes them out for its own scope.
#pragma once

#include <gtest/gtest.h>

#include "editctl/markup/NodeWriter.h"
#include "editctl/markup/TableReading.h"
#include "editctl/tables/TableMarkup.h"

namespace tables_test {

class TableMarkupHooksEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InstallTableMarkupHooks(); }
  void TearDown() override { RemoveTableMarkupHooks(); }
};

// Without the table hooks for its life; the hooks that were there come back after.
class ScopedNoTableHooks {
 public:
  ScopedNoTableHooks() : reading_(GetTableReadingHooks()), writer_(SetTableMarkupWriter(nullptr)) {
    RemoveTableMarkupHooks();
  }
  ~ScopedNoTableHooks() {
    SetTableReadingHooks(reading_);
    SetTableMarkupWriter(writer_);
  }
  ScopedNoTableHooks(const ScopedNoTableHooks&) = delete;
  ScopedNoTableHooks& operator=(const ScopedNoTableHooks&) = delete;

 private:
  TableReadingHooks reading_;
  TableMarkupWriter writer_;
};

}  // namespace tables_test
