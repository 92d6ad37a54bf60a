// The checks behind the tables of read_cases.hpp; the families instantiate
// them.

#include "read_cases.hpp"

namespace contract_test {
namespace {

TEST_P(ReadFailure, MessageAndPath) {
  const auto& c = GetParam();
  auto result = c.read(c.text);
  ASSERT_FALSE(result) << c.text;
  EXPECT_EQ(result.error().error.message, c.message) << c.text;
  EXPECT_EQ(result.error().rendered_path(), c.path) << c.text;
}

TEST_P(RecordTable, UnknownKeyListsEveryKeyInDeclarationOrder) {
  const auto& c = GetParam();
  EXPECT_EQ(failure_at(c.place, R"({"zz":1})"), "unknown field `zz`, expected " + c.keys);
}

TEST_P(RecordTable, EmptyArrayFailsAtTheFirstRequiredPosition) {
  const auto& c = GetParam();
  EXPECT_EQ(failure_at(c.place, "[]"), c.too_short.value_or(""));
}

TEST_P(RecordTable, OtherJsonTypeNamesTheRecord) {
  const auto& c = GetParam();
  EXPECT_EQ(failure_at(c.place, "true"), "invalid type: boolean `true`, expected struct " + std::string(c.record));
}

TEST_P(VariantTable, UnknownValueListsEveryValueInDeclarationOrder) {
  const auto& c = GetParam();
  EXPECT_EQ(failure_at(c.place, R"("zz")"), "unknown variant `zz`, expected " + c.variants);
}

}  // namespace
}  // namespace contract_test
