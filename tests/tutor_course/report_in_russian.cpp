// The report's tests read the Russian page a teacher under a Russian
// locale gets; the English of the same page is the message ids.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/russian_messages.h"

namespace {

struct InRussian : ::testing::Environment {
  std::unique_ptr<RussianMessages> ru;
  void SetUp() override { ru = std::make_unique<RussianMessages>(); }
  void TearDown() override { ru.reset(); }
};

::testing::Environment* const in_russian = ::testing::AddGlobalTestEnvironment(new InRussian);

}  // namespace
